#include "scenery/AventalPista.hpp"

#include "platform/Verbs.hpp"
#include "scenery/NaEstrada.hpp"
#include "track/PistaLines.hpp"

#include <cmath>

OT_COMPONENT(AventalPista)

void AventalPista::update() {
    if (!pista || antes <= 0) return;
    const scenery::Faixa road(pista->line);
    if (!road.ok()) return;
    for (std::size_t i = 0; i < lados.size() && i < 2; ++i) {
        ot::Node* n = lados[i];
        if (!n) continue;
        const float s = i == 0 ? -1.0f : 1.0f;  // the road's edge is 5 bar widths off its centre
        const ot::Vec3 far = road.atApron(road.z0(), 5 * s).p, near = road.atApron(road.z0() - antes, 5 * s).p;
        const float dx = near.x - far.x, dz = near.z - far.z, len = std::sqrt(dx * dx + dz * dz);
        if (!(len > 0)) continue;
        // Outer edge on the road's edge, reaching inwards (and so towards the camera, never past
        // the first bar) over the whole wedge.
        const float w = std::fabs(dx) + margem;
        const float nx = s * dz / len, nz = -s * dx / len;
        n->setPosition({0.5f * (far.x + near.x) + nx * 0.5f * w, far.y, 0.5f * (far.z + near.z) + nz * 0.5f * w});
        n->setRotation(ot::yawToward(dx, dz, len));
        n->setScale({w / 10.0f, 1, len / 10.0f});
    }
}
