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
    Montanha(*r.mon);
    CorPista(*r.road);
    paint(fundo, *r.sky);
    // Past the top of the sky (a tall screen sees above it) the screen shows the sky's colour.
    if (ot::Scene* sc = object().scene()) sc->clearColor = *r.sky;
    paint(chao, *r.ground);
    paint(Faixa3, *r.f3);
    paint(Faixa2, *r.f2);
    paint(Faixa1, *r.f1);
    if (fase == 4 && car) car->desL = car->desL / kDampSnow;  // slippery: less sideways
    if (fase == 14) setActive(Neblina, true);
    if (fase == 15) setActive(Neblina, false);
}
