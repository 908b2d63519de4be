#include "scenery/MarcasPista.hpp"

#include "dashboard/PainelPontos.hpp"
#include "state/GameControles.hpp"
#include "track/PistaLines.hpp"
#include "platform/Verbs.hpp"

#include <algorithm>
#include <cmath>

OT_COMPONENT(MarcasPista)

void MarcasPista::update() {
    // The options screen's test road is a TrackCore too, reached through the component base
    // so the scenery needs nothing of the options screen.
    const TrackCore* track =
        pista ? static_cast<const TrackCore*>(pista) : dynamic_cast<const TrackCore*>(ot::componentToBase(optPista));
    if (!track || periodo <= 0 || track->line.size() < 2) return;
    const auto& line = track->line;
    if (!GameControles::gamePausado && !(painel && painel->pauseBand)) {
        desloc = std::fmod(desloc + track->Velo * fator, periodo);
        if (desloc < 0) desloc += periodo;
    }
    const ot::Node* first = line.front();
    const ot::Node* last = line.back();
    if (!first || !last) return;
    const float z0 = first->position().z, z1 = last->position().z;
    const float step = (z1 - z0) / static_cast<float>(line.size() - 1);
    if (step <= 0) return;
    // The point `pos` bar widths beside the road's centre line at depth z, between the bars;
    // before the first bar, on the apron: where the first bar lies, widening as the first two
    // bars lead, as the kerbs there.
    auto onRoad = [&](float z) {
        const float f = (z - z0) / step;
        size_t k = f > 0 ? static_cast<size_t>(f) : 0;
        if (k >= line.size() - 1) k = line.size() - 2;
        const ot::Node* a = line[k];
        const ot::Node* b = line[k + 1];
        if (!a || !b) return ot::Vec3{0, 0, z};
        const float t = std::min(1.0f, f - static_cast<float>(k)), tx = std::max(t, 0.0f);
        const ot::Vec3 pa = a->position(), pb = b->position();
        const float w = std::max(0.0f, a->scale().x + (b->scale().x - a->scale().x) * t);
        return ot::Vec3{pa.x + (pb.x - pa.x) * tx + w * pos, pa.y + (pb.y - pa.y) * tx, z};
    };
    for (size_t i = 0; i < marcas.size(); ++i) {
        ot::Node* m = marcas[i];
        if (!m) continue;
        const float meia = m->scale().z * 5.0f;  // half the length of a 10-unit plane
        const float z = z0 + static_cast<float>(i) * periodo - desloc;
        const bool on = z >= z0 - antes && z <= z1;
        ot::setVisible(m, on);
        if (!on) continue;
        const ot::Vec3 c = onRoad(z);
        // Laid along the chord between its two ends, so both ends stay on a bending road.
        const ot::Vec3 a = onRoad(z - meia), b = onRoad(z + meia);
        m->setPosition({c.x, c.y + altura, z});
        m->setRotation(ot::yawToward(b.x - a.x, b.z - a.z));
    }
}
