/*
 * Reads the source material afresh on each update, so a changed tint reaches the destinations
 * without any notification.
 */
#include "scenery/CopiaCor.hpp"
#include "platform/Verbs.hpp"

OT_COMPONENT(CopiaCor)

void CopiaCor::update() {
    if (!origem || !origem->object() || !origem->object()->renderer) return;
    ot::Color c = origem->object()->renderer->material.color;
    c.a *= alfa;
    for (ot::Node* n : destinos) ot::setColour(n, c);
}
