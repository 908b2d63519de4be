// Painted lane dashes on the road. Unlike the posts, which hop from bar to bar, the dashes
// slide by a distance proportional to the speed, so the road surface itself shows the motion
// smoothly at every speed; their spacing is wider than twice the longest slide of one frame,
// so the eye never reads them as running backwards.
#pragma once

#include "platform/Component.hpp"

#include <vector>

class PistaLines;
class PainelPontos;

class MarcasPista : public ot::ComponentT<MarcasPista> {
public:
    static constexpr const char* kType = "MarcasPista";

    PistaLines* pista = nullptr;
    PainelPontos* painel = nullptr;
    std::vector<ot::Node*> marcas;  // the dashes of one line, nearest first
    float pos = 0;                   // sideways place in bar widths, like the posts
    float altura = 0.004f;           // just above the road
    float periodo = 4.8f;            // depth from one dash to the next
    float fator = 2.2f;              // depth slid per frame per unit of speed
    float desloc = 0;                // the current slide, 0 to periodo

    template <class V>
    void fields(V& v) {
        v("pista", pista);
        v("painel", painel);
        v("marcas", marcas);
        v("pos", pos);
        v("altura", altura);
        v("periodo", periodo);
        v("fator", fator);
        v("desloc", desloc);
    }

    void update() override;
};
