// A road-edge pair of the test road: the race's pair (scenery bar stepping and placement)
// on the test strip, moving in every frame.
#pragma once

#include "platform/Component.hpp"

class OptPistaLines;

class OptCoisasNaPista : public ot::ComponentT<OptCoisasNaPista> {
public:
    static constexpr const char* kType = "OptCoisasNaPista";

    OptPistaLines* pista = nullptr;
    ot::Node* c1 = nullptr;
    ot::Node* c2 = nullptr;
    float pos = 0;
    float altura = 0;
    int n = 0;

    template <class V> void fields(V& v) {
        v("pista", pista);
        v("c1", c1);
        v("c2", c2);
        v("pos", pos);
        v("altura", altura);
        v("n", n);
    }

    void update() override;
};
