/*
 * Places the pair on its current bar, then steps the index for the next frame; a pause freezes
 * both.
 */
#include "scenery/CoisasNaPista.hpp"

#include "dashboard/PainelPontos.hpp"
#include "scenery/BarStepping.hpp"
#include "state/GameControles.hpp"
#include "track/PistaLines.hpp"

OT_COMPONENT(CoisasNaPista)

void CoisasNaPista::update() {
    if (GameControles::gamePausado || (painel && painel->pauseBand)) return;
    if (!pista) return;
    scenery::placePair(pista->line, n, c1, c2, pos, altura);
    n = scenery::stepBar(n, pista->Velo);
}
