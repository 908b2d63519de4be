// Painted lane dashes on the road. Unlike the posts, which hop from bar to bar, the dashes
// slide by the speed each frame, as anything standing on the road would, so the road
// surface itself shows the motion smoothly at every speed. Their spacing is wide enough
// that, even right under the camera where perspective stretches a frame's slide most, the
// next dash ahead is always farther on screen than the slide: they never seem to run back.
#pragma once

#include "platform/Component.hpp"

#include <vector>

class PistaLines;
class OptPistaLines;
class PainelPontos;

class MarcasPista : public ot::ComponentT<MarcasPista> {
public:
    static constexpr const char* kType = "MarcasPista";

    PistaLines* pista = nullptr;
    OptPistaLines* optPista = nullptr;  // the options screen's test road, when pista is unset
    PainelPontos* painel = nullptr;
    std::vector<ot::Node*> marcas;  // the dashes of one line, nearest first
    float pos = 0;  // sideways place in bar widths, like the posts
    float altura = 0.004f;  // just above the road
    float periodo = 3.6f;  // depth from one dash to the next
    float fator = 1.0f;  // depth slid per frame per unit of speed
    // Drawn this far before the first bar too, onto the apron under the camera; no farther
    // than the spacing allows there (see above), nor than one spacing (a dash would be missing).
    float antes = 1.2f;
    float desloc = 0;  // the current slide, 0 to periodo

    template <class V> void fields(V& v) {
        v("pista", pista);
        v("optPista", optPista);
        v("painel", painel);
        v("marcas", marcas);
        v("pos", pos);
        v("altura", altura);
        v("periodo", periodo);
        v("fator", fator);
        v("antes", antes);
        v("desloc", desloc);
    }

    void update() override;
};
