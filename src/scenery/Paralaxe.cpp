#include "scenery/Paralaxe.hpp"

#include <cmath>

OT_COMPONENT(Paralaxe)

void Paralaxe::start() {
    if (fundo) last_ = fundo->position().x;
}

void Paralaxe::update() {
    if (!fundo) return;
    const float x = fundo->position().x;
    // Where the track wrapped the backdrop this frame, its step starts from where it jumped
    // to. A jump by whole tiles made any other way is a wrap too, never a step.
    const float from = last_ <= limiteEsq ? saltoEsq : last_ >= limiteDir ? saltoDir : last_;
    passo = x - from;
    if (periodo > 0) passo -= periodo * std::nearbyint(passo / periodo);
    last_ = x;
    for (std::size_t i = 0; i < camadas.size() && i < fatores.size(); ++i) {
        ot::Node* c = camadas[i];
        if (!c || periodo <= 0) continue;
        ot::Vec3 p = c->localPosition();
        p.x = std::fmod(p.x + fatores[i] * passo, periodo);
        if (p.x > 0) p.x -= periodo;  // kept in (-periodo, 0]: the tiles cover the view either way
        c->setLocalPosition(p);
    }
}
