// The touch arrows stay out of sight on a device that has not been touched in this session:
// a keyboard or pad player never sees them cover the road. The first touch anywhere shows
// them, unlit, and from then on they show from the start of every race.
#pragma once

#include "platform/Component.hpp"

#include <vector>

class SetasOcultas : public ot::ComponentT<SetasOcultas> {
public:
    static constexpr const char* kType = "SetasOcultas";

    std::vector<ot::Node*> setas;  // the arrows, drawn with a clear picture until then
    std::vector<ot::Texture*> apagadas;  // their unlit pictures, by arrow

    // Whether this session has seen a touch.
    static inline bool tocado = false;

    template <class V> void fields(V& v) {
        v("setas", setas);
        v("apagadas", apagadas);
    }

    void start() override;
    void update() override;

private:
    void reveal();
    bool shown_ = false;
    std::vector<ot::Texture*> hidden_;  // each arrow's picture while hidden
};
