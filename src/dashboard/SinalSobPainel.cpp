/*
 * Stacks the signs downwards from the lower edge of the dashboard's middle, centred across it.
 * start() keeps each sign's scene position and scale, and update() works from those copies, so
 * repeated calls do not grow a sign twice. Until the dashboard is laid out nothing moves.
 */
#include "dashboard/SinalSobPainel.hpp"

#include "dashboard/ArranjoPainel.hpp"
#include "platform/Verbs.hpp"

#include <algorithm>
#include <cmath>

OT_COMPONENT(SinalSobPainel)

void SinalSobPainel::start() {
    pieces_.clear();
    for (ot::Node* n : sinais)
        if (n) pieces_.push_back({n, n->localPosition(), n->scale()});
    update();
}

void SinalSobPainel::update() {
    if (!painel || !painel->middle().laidOut || pieces_.empty()) return;
    const ArranjoPainel::Middle& m = painel->middle();
    // The smallest words at the scene's sizes.
    float caps = 0;
    for (const Piece& p : pieces_) {
        const ot::Renderer* r = ot::rendererOf(p.node);
        const ot::Texture* t = r ? r->material.texture : nullptr;
        if (!t || t->textCap <= 0 || t->height <= 0) continue;
        const float c = t->textCap / static_cast<float>(t->height) * std::fabs(p.scale.y);
        caps = caps > 0 ? std::min(caps, c) : c;
    }
    // At the scene's scale or larger, as the dashboard's words.
    const float k = caps > 0 ? std::max(1.0f, palavrasMm * m.mmUnits / caps) : 1.0f;
    const float width = m.x1 - m.x0;
    float y = m.bottom;
    float lastY = 1e9f;
    for (const Piece& p : pieces_) {
        ot::Renderer* r = ot::rendererOf(p.node);
        const ot::Texture* t = r ? r->material.texture : nullptr;
        float h = std::fabs(p.scale.y) * k;
        float w = t && t->width > 0 && t->height > 0 ? h * static_cast<float>(t->width) / static_cast<float>(t->height)
                                                     : std::fabs(p.scale.x) * k;
        // Height shrinks by the same ratio as the width, so the picture keeps its proportions.
        if (w > width) {
            h *= width / w;
            w = width;
        }
        // A sign at the same scene height as the one before it shares that one's bottom line
        // instead of opening a new place; the huge starting lastY makes the first sign open one.
        if (std::fabs(p.pos.y - lastY) > 1e-4f) {
            lastY = p.pos.y;
            y -= folga + h;
        }
        p.node->setLocalPosition({(m.x0 + m.x1) / 2, y + h / 2, p.pos.z});
        p.node->setScale({w, h, p.scale.z});
    }
}
