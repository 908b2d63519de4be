// Copies the material colour of one renderer onto others every frame. The backdrop is a row
// of tiles (its art must repeat across the wrap of the background), but the phase colours
// tint one sky node; the other tiles follow it.
#pragma once

#include "platform/Component.hpp"

#include <vector>

class CopiaCor : public ot::ComponentT<CopiaCor> {
public:
    static constexpr const char* kType = "CopiaCor";

    ot::Node* origem = nullptr;
    std::vector<ot::Node*> destinos;

    template <class V>
    void fields(V& v) {
        v("origem", origem);
        v("destinos", destinos);
    }

    void update() override;
};
