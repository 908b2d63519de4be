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
    float alfa = 1;  // the copies' alpha is the source's times this (a haze of the same colour)

    template <class V> void fields(V& v) {
        v("origem", origem);
        v("destinos", destinos);
        v("alfa", alfa);
    }

    void update() override;
};
