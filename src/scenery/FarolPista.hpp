// The player's headlight beam at night, lying on the road ahead of the car: a few pieces of
// the beam picture laid one after another along the road, as wide as a share of the road
// at their depth, so the pool of light narrows with the road into the distance and bends
// with it in curves, in the car's lane. Shown in the night phases only.
#pragma once

#include "platform/Component.hpp"

#include <vector>

class PistaLines;

class FarolPista : public ot::ComponentT<FarolPista> {
public:
    static constexpr const char* kType = "FarolPista";

    PistaLines* pista = nullptr;
    ot::Node* carro = nullptr;  // the player car's node
    std::vector<ot::Node*> pecas;  // the beam's pieces, nearest first
    float inicio = 0.5f;  // the beam starts this far ahead of the car
    float alcance = 3.6f;  // and reaches this far
    float largura = 5.0f;  // the pieces' width in bar widths (the picture's light is narrower)
    float altura = 0.006f;  // above the road
    int primeiraFase = 13, ultimaFase = 15;

    template <class V> void fields(V& v) {
        v("pista", pista);
        v("carro", carro);
        v("pecas", pecas);
        v("inicio", inicio);
        v("alcance", alcance);
        v("largura", largura);
        v("altura", altura);
        v("primeiraFase", primeiraFase);
        v("ultimaFase", ultimaFase);
    }

    void update() override;
};
