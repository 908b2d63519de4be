#include "scenery/ListrasPista.hpp"

#include "dashboard/PainelPontos.hpp"
#include "platform/Verbs.hpp"
#include "scenery/NaEstrada.hpp"
#include "state/GameControles.hpp"
#include "track/PistaLines.hpp"

#include <cmath>

OT_COMPONENT(ListrasPista)

namespace {
ot::Color mix(ot::Color a, ot::Color b, float t) {
    ot::Color c = a + (b - a) * t;
    c.a = 1;
    return c;
}
}  // namespace

float ListrasPista::inicioPeca(std::size_t i) const {
    const float z0 = pista && !pista->line.empty() && pista->line.front() ? pista->line.front()->position().z : 0;
    return z0 - antes + static_cast<float>(i) * comprimento - desloc;
}

void ListrasPista::update() {
    if (!pista || comprimento <= 0 || porCor <= 0) return;
    const scenery::Faixa road(pista->line);
    if (!road.ok()) return;
    const float P = periodo();
    if (!GameControles::gamePausado && !(painel && painel->pauseBand)) {
        // Reversing, the train slides away from the camera; either way it stays within a period.
        desloc = std::fmod(desloc + pista->Velo * fator, P);
        if (desloc < 0) desloc += P;
    }
    ot::Color a = corA, b = corB;
    // A band lying flat on what it takes its colour from, in exactly that colour and picture,
    // shows nothing of its own where that lies under it: it is not drawn there (on a
    // software rasteriser a quarter of a screen of fill a frame for the light ground bands).
    bool mostraA = true, mostraB = true;
    float chaoZ0 = 0, chaoZ1 = 0;
    if (const ot::Renderer* r = ot::rendererOf(origem)) {
        a = mix(r->material.color, corA, misturaA);
        b = mix(r->material.color, corB, misturaB);
        const ot::Renderer* p = pecas.empty() ? nullptr : ot::rendererOf(pecas.front());
        if (!segueEstrada && p && r->enabled && !r->transparent && r->material.color.a >= 1.0f &&
            r->mesh == ot::Mesh::Plane && p->mesh == ot::Mesh::Plane && p->material.texture == r->material.texture &&
            pecas.front()->scale().x <= origem->scale().x) {
            mostraA = misturaA != 0;
            mostraB = misturaB != 0;
            // The plane is 10 units a side before its scale.
            chaoZ0 = origem->position().z - 5.0f * origem->scale().z;
            chaoZ1 = origem->position().z + 5.0f * origem->scale().z;
        }
    }
    const float zMin = road.z0() - antes, zMax = road.z1() + alem;
    const float base = road.z0() - antes;  // inicioPeca(i) is base + i * comprimento - desloc
    const float chaoY = origem ? origem->position().y : 0;
    // Each piece's far end is the next one's near end: one point on the road per piece, read
    // only for the pieces in view and the one before the first of them.
    scenery::NaEstrada a0{};
    bool temA0 = false;
    float zbAntes = 0;  // the far end of the piece before
    for (std::size_t i = 0; i < pecas.size(); ++i) {
        const float za = base + static_cast<float>(i) * comprimento - desloc, zb = za + comprimento;
        ot::Node* n = pecas[i];
        ot::Renderer* r = ot::rendererOf(n);
        const bool on = n && zb > zMin && za < zMax;
        // Hidden pieces are still laid and coloured: only their drawing is left out.
        if (r) r->enabled = on && !(!(pecaA(i) ? mostraA : mostraB) && za >= chaoZ0 && zb <= chaoZ1);
        if (!on) {
            temA0 = false;
            zbAntes = zb;
            continue;
        }
        if (r) r->setColor(pecaA(i) ? a : b);
        const float zc = 0.5f * (za + zb);
        if (!segueEstrada) {
            const ot::Vec3 s = n->scale();
            n->setPosition({0, (origem ? chaoY : road.at(zc, 0).p.y) + altura, zc});
            n->setScale({s.x, s.y, comprimento / 10.0f});
            continue;
        }
        // On the apron the kerbs keep to its edges.
        if (!temA0) a0 = road.atApron(i == 0 ? za : zbAntes, pos);
        const scenery::NaEstrada a1 = road.atApron(zb, pos);
        // Laid along the chord between its two ends, as long as the chord, so the kerb
        // keeps to the edge however sharply the road bends.
        const ot::Vec3 pa = a0.p, pb = a1.p;
        const float dx = pb.x - pa.x, dz = pb.z - pa.z;
        n->setPosition({0.5f * (pa.x + pb.x), 0.5f * (pa.y + pb.y) + altura, zc});
        const float len = std::sqrt(dx * dx + dz * dz);
        n->setRotation(ot::yawToward(dx, dz, len));
        n->setScale({largura * 0.5f * (a0.largura + a1.largura) / 10.0f, 1, len / 10.0f});
        a0 = a1;
        temA0 = true;
        zbAntes = zb;
    }
}
