/*
 * Works out the seconds of the day still to run from the phase and its countdown, and shows that
 * share as the fill's width and colour. start() keeps the scene's sizes so that update() can tell
 * how far the track has been scaled since.
 */
#include "dashboard/RelogioDia.hpp"

#include "platform/Verbs.hpp"
#include "track/PistaLines.hpp"

#include <algorithm>

OT_COMPONENT(RelogioDia)

namespace {
// Phases 1 to 16 add up to 51 + 34 + 32 + 102 + 17 = 236, which is kDaySeconds; change them
// together, or a fresh day no longer comes out as exactly 1.
float phaseLength(int c) {
    if (c >= 1 && c <= 3) return 17;
    if (c == 4) return 34;
    if (c >= 5 && c <= 12) return 4;
    if (c >= 13 && c <= 15) return 34;
    if (c == 16) return 17;
    return 0;
}
}  // namespace

float RelogioDia::secondsLeft(int cenario, float countdown) {
    if (cenario < 1 || cenario > 16) return kDaySeconds;
    // Phase 15 with 10 on the countdown gives 10 + 17 = 27 seconds.
    float left = std::clamp(countdown, 0.0f, phaseLength(cenario));
    for (int c = cenario + 1; c <= 16; ++c) left += phaseLength(c);
    return left;
}

void RelogioDia::start() {
    if (barra) {
        left_ = barra->localPosition() - ot::Vec3{largura * 0.5f, 0, 0};
        barraH0_ = barra->scale().y;
    }
    if (fundo) fundoW0_ = fundo->scale().x;
    if (barra && fundo) barraDy0_ = barra->localPosition().y - fundo->localPosition().y;
}

void RelogioDia::update() {
    if (!pista || !barra) return;
    restante = secondsLeft(pista->cenario, pista->timeMudaTempo) / kDaySeconds;
    // Measured from the track each frame, so the bar follows the dashboard wherever and at
    // whatever size it is laid out.
    const float k = fundo && fundoW0_ > 0 ? fundo->scale().x / fundoW0_ : 1.0f;
    const float w = std::max(0.0001f, largura * k * restante);
    const ot::Vec3 s = barra->scale();
    barra->setScale({w, fundo && fundoW0_ > 0 ? barraH0_ * k : s.y, s.z});
    if (fundo)
        left_ = fundo->localPosition() + ot::Vec3{margem * k - fundo->scale().x * 0.5f, barraDy0_ * k, 0};
    // The position is the fill's centre, so half the width keeps its left end still.
    barra->setLocalPosition(left_ + ot::Vec3{w * 0.5f, 0, 0});
    ot::setColour(barra, pista->cenario >= 15 ? corFim : cor);
}
