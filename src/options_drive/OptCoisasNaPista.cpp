/*
 * Places two nodes by bar n, then steps n by speed for the next frame.
 */
#include "options_drive/OptCoisasNaPista.hpp"

#include "options_drive/OptPistaLines.hpp"
#include "scenery/BarStepping.hpp"

void OptCoisasNaPista::update() {
    if (!pista) return;
    scenery::placePair(pista->line, n, c1, c2, pos, altura);
    n = scenery::stepBar(n, pista->Velo);
}

OT_COMPONENT(OptCoisasNaPista)
