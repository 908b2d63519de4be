/*
 * Rereads the source's colour each update; without a source renderer the copies keep theirs.
 */
#include "scenery/CopiaCor.hpp"
#include "platform/Verbs.hpp"

OT_COMPONENT(CopiaCor)

void CopiaCor::update() {
    const ot::Renderer* from = ot::rendererOf(origem);
    if (!from) return;
    ot::Color c = from->material.color;
    c.a *= alfa;
    for (ot::Node* n : destinos) ot::setColour(n, c);
}
