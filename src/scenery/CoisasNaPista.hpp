// A road-edge pair: two objects mirrored left and right of one bar of the strip, stepping
// towards the camera with the speed and wrapping to the far end, so a few pairs make an
// endless row of posts rushing past.
#pragma once

#include "platform/Component.hpp"

class PistaLines;
class PainelPontos;

class CoisasNaPista : public ot::ComponentT<CoisasNaPista> {
public:
    static constexpr const char* kType = "CoisasNaPista";

    PistaLines* pista = nullptr;
    PainelPontos* painel = nullptr;
    ot::Node* c1 = nullptr;  // at +pos bar widths (right for a positive pos)
    ot::Node* c2 = nullptr;  // its mirror at -pos
    float pos = 0;
    float altura = 0;
    int n = 0;  // the bar the pair stands on

    template <class V> void fields(V& v) {
        v("pista", pista);
        v("painel", painel);
        v("c1", c1);
        v("c2", c2);
        v("pos", pos);
        v("altura", altura);
        v("n", n);
    }

    void update() override;
};
