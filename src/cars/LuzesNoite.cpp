/*
 * Sets the visibility of every listed node each update; without a track they are hidden.
 */
#include "cars/LuzesNoite.hpp"

#include "platform/Verbs.hpp"
#include "track/PistaLines.hpp"

OT_COMPONENT(LuzesNoite)

void LuzesNoite::update() {
    const bool night = pista && pista->cenario >= 13 && pista->cenario <= 15;
    for (ot::Node* n : luzes) ot::setVisible(n, night);
}
