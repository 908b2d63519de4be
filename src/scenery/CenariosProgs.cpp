#include "scenery/CenariosProgs.hpp"

#include "cars/CarBehaviour.hpp"
#include "platform/Scene.hpp"
#include "platform/Verbs.hpp"
#include "track/PistaLines.hpp"

OT_COMPONENT(CenariosProgs)

namespace {

void paint(ot::Node* n, ot::Color c) { ot::setColour(n, c); }
using ot::setActive;

}  // namespace

void CenariosProgs::start() { setActive(Neblina, false); }

void CenariosProgs::update() { FasesCenarios(); }

void CenariosProgs::Montanha(ot::Color c) {
    for (ot::Node* n : linMon) paint(n, c);
}

void CenariosProgs::CorPista(ot::Color c) {
    if (!pista) return;
    for (ot::Node* n : pista->line) paint(n, c);
}

void CenariosProgs::FasesCenarios() {
    if (!pista) return;
    // One row per phase: mountains, road bars, sky, ground, then the bands from the top one
    // (Faixa3) down to the one on the horizon (Faixa1).
    struct Row {
        const ot::Color *mon, *road, *sky, *ground, *f3, *f2, *f1;
    };
    const Row rows[16] = {
        {&c3, &c7, &c1, &c2, &c1, &c1, &c1},  // 1 morning
        {&c3, &c7, &c4, &c2, &c4, &c4, &c4},  // 2 noon
        {&c5, &c7, &c4, &c2, &c4, &c4, &c4},  // 3 snow on the mountains
        {&c5, &c15, &c4, &c5, &c4, &c4, &c4},  // 4 snow on the ground and the road
        {&c7, &c11, &c4, &c7, &c4, &c4, &c4},  // 5 afternoon
        {&c7, &c11, &c4, &c7, &c4, &c4, &c8},  // 6..12 the sun goes down band by band
        {&c11, &c11, &c4, &c7, &c4, &c9, &c8},     {&c11, &c11, &c4, &c7, &c10, &c9, &c8},
        {&c0, &c10, &c12, &c3, &c10, &c9, &c8},    {&c0, &c10, &c13, &c3, &c14, &c10, &c9},
        {&c0, &c10, &c14, &c3, &c14, &c13, &c10},  {&c0, &c10, &c14, &c3, &c14, &c13, &c10},
        {&c15, &c11, &c11, &c0, &c11, &c11, &c11},  // 13..15 night
        {&c15, &c11, &c11, &c0, &c11, &c11, &c11}, {&c15, &c11, &c11, &c0, &c11, &c11, &c11},
        {&c9, &c11, &c15, &c0, &c15, &c15, &c15},  // 16 first light
    };
    const int fase = pista->cenario;
    if (fase < 1 || fase > 16) return;  // the one frame between two days keeps the last look
    const Row& r = rows[fase - 1];
    const ot::Color alvo[kAlvos] = {*r.mon, *r.road, *r.sky, *r.ground, *r.f3, *r.f2, *r.f1};
    if (fase != faseVista_) {
        // The first phase shows at once; a change starts from whatever is shown now.
        const bool primeira = faseVista_ < 0;
        for (int i = 0; i < kAlvos; ++i) de_[i] = primeira ? alvo[i] : mostra_[i];
        faseVista_ = fase;
        desdeMudanca_ = 0;
    }
    const float k = mistura();
    for (int i = 0; i < kAlvos; ++i) mostra_[i] = k >= 1 ? alvo[i] : de_[i] + (alvo[i] - de_[i]) * k;
    desdeMudanca_ += deltaTime();
    Montanha(mostra_[0]);
    CorPista(mostra_[1]);
    paint(fundo, mostra_[2]);
    // Past the top of the sky (a tall screen sees above it) the screen shows the sky's colour.
    if (ot::Scene* sc = object().scene()) sc->clearColor = mostra_[2];
    paint(chao, mostra_[3]);
    paint(Faixa3, mostra_[4]);
    paint(Faixa2, mostra_[5]);
    paint(Faixa1, mostra_[6]);
    if (fase == 4 && car) car->desL = car->desL / kDampSnow;  // slippery: less sideways
    if (fase == 14) setActive(Neblina, true);
    if (fase == 15) setActive(Neblina, false);
}

float CenariosProgs::mistura() const {
    if (tempoMistura <= 0 || desdeMudanca_ >= tempoMistura) return 1;
    const float t = desdeMudanca_ / tempoMistura;
    return t * t * (3 - 2 * t);
}
