// The "REPLAY" mark over the race while a run from the day's board is shown instead of
// played; the host ends the showing on any input of the player. The touch arrows stay out
// of sight meanwhile: the recorded fingers still drive, but the watcher has nothing to touch.
#pragma once

#include "platform/Component.hpp"

#include <vector>

class MarcaReplay : public ot::ComponentT<MarcaReplay> {
public:
    static constexpr const char* kType = "MarcaReplay";

    ot::Node* sinal = nullptr;
    std::vector<ot::Texture*> txtSinal;  // by language: 0 English, 1 Portuguese
    std::vector<ot::Node*> toque;  // the race's touch controls, hidden while a run is shown

    template <class V> void fields(V& v) {
        v("sinal", sinal);
        v("txtSinal", txtSinal);
        v("toque", toque);
    }

    void update() override;
};
