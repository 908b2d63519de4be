// Depth in the backdrop: layers that slide sideways in curves at their own fractions of the
// backdrop's own movement (the track moves the backdrop node and wraps it; that node and its
// place stay the track's). Each frame the backdrop's step is read back, with the track's
// wrap jumps taken out, and each layer moves by its fraction of it: the far clouds least,
// the hills more, the town nearly as fast as the mountains on the backdrop node itself.
// A layer is a row of identical tiles `periodo` apart; it wraps by whole tiles, unseen.
#pragma once

#include "platform/Component.hpp"

#include <vector>

class Paralaxe : public ot::ComponentT<Paralaxe> {
public:
    static constexpr const char* kType = "Paralaxe";

    ot::Node* fundo = nullptr;  // the track's backdrop node
    std::vector<ot::Node*> camadas;  // the layers' nodes, each holding a row of tiles
    std::vector<float> fatores;  // each layer's fraction of the backdrop's step
    float periodo = 61.4f;  // the tiles' spacing
    // The track's wraps: at or past limiteEsq the backdrop jumps to saltoEsq; at or past
    // limiteDir to saltoDir (before the frame's step).
    float limiteEsq = -59, saltoEsq = 2.4f, limiteDir = 2.5f, saltoDir = -59;
    float passo = 0;  // the backdrop's step in the last frame, wraps taken out

    template <class V> void fields(V& v) {
        v("fundo", fundo);
        v("camadas", camadas);
        v("fatores", fatores);
        v("periodo", periodo);
        v("limiteEsq", limiteEsq);
        v("saltoEsq", saltoEsq);
        v("limiteDir", limiteDir);
        v("saltoDir", saltoDir);
        v("passo", passo);
    }

    void start() override;
    void update() override;

private:
    float last_ = 0;
};
