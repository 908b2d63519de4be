/*
 * Lays the beam as a chain of pieces ahead of the car, each turned along the chord between the
 * road points at its two ends. Outside the night phases, or without a usable road, the pieces are
 * only hidden.
 */
#include "scenery/FarolPista.hpp"

#include "platform/Verbs.hpp"
#include "scenery/NaEstrada.hpp"
#include "track/PistaLines.hpp"

#include <cmath>

OT_COMPONENT(FarolPista)

void FarolPista::update() {
    if (!pista || !carro) return;
    const bool night = pista->cenario >= primeiraFase && pista->cenario <= ultimaFase;
    const scenery::Faixa road(pista->line);
    for (ot::Node* n : pecas) ot::setVisible(n, night && road.ok());
    if (!night || !road.ok() || pecas.empty()) return;
    const ot::Vec3 c = carro->position();
    // The car's place across the road in bar widths, kept along the beam: it lights its lane.
    const scenery::NaEstrada here = road.at(c.z, 0);
    // Dividing by the bar width gives a lane value that holds at every depth as the road narrows:
    // 0.2 off centre on a 0.8 wide bar is 0.25.
    const float lane = here.largura > 0 ? (c.x - here.p.x) / here.largura : 0;
    const float step = alcance / static_cast<float>(pecas.size());
    for (std::size_t i = 0; i < pecas.size(); ++i) {
        ot::Node* n = pecas[i];
        if (!n) continue;
        const float za = c.z + inicio + step * static_cast<float>(i), zb = za + step, zm = 0.5f * (za + zb);
        const scenery::NaEstrada m = road.at(zm, lane);
        const ot::Vec3 pa = road.at(za, lane).p, pb = road.at(zb, lane).p;
        const float dx = pb.x - pa.x, dz = pb.z - pa.z;
        n->setPosition({m.p.x, m.p.y + altura, zm});
        const float len = std::sqrt(dx * dx + dz * dz);
        n->setRotation(ot::yawToward(dx, dz, len));
        n->setScale({largura * m.largura / 10.0f, 1, len / 10.0f});
        // Its slice of the picture: the picture's bottom row lies at the car.
        if (ot::Renderer* r = ot::rendererOf(n)) {
            const float k = static_cast<float>(pecas.size());
            // Of 4 pieces the nearest takes the quarter starting at 0.75, the farthest the one
            // starting at 0.
            r->uvRect = {0, (k - 1 - static_cast<float>(i)) / k, 1, 1 / k};
        }
    }
}
