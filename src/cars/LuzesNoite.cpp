/*
 * Applies the night test to each lamp's renderer on every update; a missing track counts as day.
 */
#include "cars/LuzesNoite.hpp"

#include "track/PistaLines.hpp"

OT_COMPONENT(LuzesNoite)

void LuzesNoite::update() {
    const bool night = pista && pista->cenario >= 13 && pista->cenario <= 15;
    for (ot::Node* n : luzes)
        if (n && n->object() && n->object()->renderer) n->object()->renderer->enabled = night;
}
