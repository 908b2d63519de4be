#include "dashboard/ControlsHint.hpp"

#include "platform/Engine.hpp"
#include "platform/Gui.hpp"
#include "platform/GuiFit.hpp"
#include "screens/ScreenUtil.hpp"
#include "state/GameControles.hpp"
#include "state/Recordes.hpp"

#include <algorithm>

void ControlsHint::start() {
    // A race nobody plays (the menu's demo, the autopilot) is no player's first race.
    if (shown || (Recordes::corridaDemo && Recordes::corridaDemo())) return;
    shown = true;
    left_ = seconds;
}

void ControlsHint::update() {
    // Real seconds of racing: the pause stops the count (its time scale is 0 then).
    if (left_ > 0 && !GameControles::gamePausado) left_ -= engine().time.unscaledDeltaTime();
}

namespace {
// The race keeps a 4:3 width in view: below that aspect the dashboard shrinks with the width.
float viewHeight(float W, float H) { return std::min(H, W * 0.75f); }

bool probed(ot::Texture* t) {
    if (!t) return false;
    if (t->width <= 0) t->probe();
    return t->width > 0 && t->height > 0 && t->textCap > 0;
}
}  // namespace

ot::Rect ControlsHint::place(int width, int height) {
    const float W = static_cast<float>(width), H = static_cast<float>(height), V = viewHeight(W, H);
    // From below the dashboard's lowest panel to just above the horizon, clear of the road.
    const float top = H / 2 - V * 0.175f, bottom = H / 2 - V * 0.045f;
    return ot::Rect{W * 0.03f, top, W * 0.94f, bottom - top};
}

ot::Rect ControlsHint::fit(int width, int height, float pxPerMm, ot::Texture* const* layouts, size_t count,
                           size_t& chosen) {
    const float W = static_cast<float>(width), H = static_cast<float>(height), V = viewHeight(W, H);
    const ot::Rect below = place(width, height);
    // Upright, the sky over the dashboard's top panel is empty.
    const float aboveBottom = H / 2 - V * 0.48f;
    const ot::Rect above{W * 0.03f, H * 0.03f, W * 0.94f, aboveBottom - H * 0.03f};
    // Capitals of 4.5 mm read at a glance; larger would only cover the race.
    const float largestCap = pxPerMm * 4.5f;
    ot::Rect best = below;
    chosen = 0;
    float bestCap = -1;
    for (const ot::Rect& band : {below, above}) {
        if (band.h <= 0) continue;
        for (size_t i = 0; i < count; ++i) {
            ot::Texture* t = layouts[i];
            if (!probed(t)) continue;
            const float tw = static_cast<float>(t->width), th = static_cast<float>(t->height);
            const float s = std::min({band.w / tw, band.h / th, largestCap / t->textCap});
            if (s * t->textCap <= bestCap + 0.5f) continue;  // the earlier layout and band win a tie
            bestCap = s * t->textCap;
            chosen = i;
            best = ot::Rect{W / 2 - tw * s / 2, band.y + (band.h - th * s) / 2, tw * s, th * s};
        }
    }
    return best;
}

float ControlsHint::fitSides(int width, int height, float pxPerMm, ot::Texture* left, ot::Texture* right,
                             ot::Rect& leftRect, ot::Rect& rightRect) {
    if (!probed(left) || !probed(right)) return 0;
    const float W = static_cast<float>(width), H = static_cast<float>(height), V = viewHeight(W, H);
    // Clear of the middle of the screen, where the road comes from the horizon.
    const float top = place(width, height).y, bottom = H / 2 + V * 0.2f, sideW = W * 0.41f;
    if (bottom <= top) return 0;
    float s = pxPerMm * 4.5f / std::min(left->textCap, right->textCap);
    for (ot::Texture* t : {left, right})
        s = std::min({s, sideW / static_cast<float>(t->width), (bottom - top) / static_cast<float>(t->height)});
    const auto at = [&](ot::Texture* t, float middle) {
        const float w = static_cast<float>(t->width) * s;
        return ot::Rect{middle - w / 2, top, w, static_cast<float>(t->height) * s};
    };
    leftRect = at(left, W * 0.03f + sideW / 2);
    rightRect = at(right, W * 0.97f - sideW / 2);
    return s * std::min(left->textCap, right->textCap);
}

void ControlsHint::onGui() {
    if (left_ <= 0 || GameControles::gamePausado) return;
    const int l = GameControles::Ingles ? 0 : 1;
    const ot::InputDevice used = input().lastDevice();
    const bool isPad = used == ot::InputDevice::Pad, isTouch = used == ot::InputDevice::Touch;
    const std::vector<ot::Texture*>& oneRow = isPad ? pad : isTouch ? touch : keys;
    const std::vector<ot::Texture*>& rows = isPad ? padRows : isTouch ? touchRows : keysRows;
    ot::Texture* const layouts[] = {screens::pick(oneRow, l), screens::pick(rows, l)};
    ot::Gui& g = gui();
    size_t chosen = 0;
    const ot::Rect r = fit(g.screenWidth(), g.screenHeight(), g.mm(1.0f), layouts, 2, chosen);
    const float cap =
        probed(layouts[chosen]) ? r.h * layouts[chosen]->textCap / static_cast<float>(layouts[chosen]->height) : 0;
    if (cap < g.mm(ot::kCapitalMm)) {
        // Too low a sky for the words to read: the halves beside the road, if larger.
        ot::Texture* left = screens::pick(isPad ? padLeft : isTouch ? touchLeft : keysLeft, l);
        ot::Texture* right = screens::pick(isPad ? padRight : isTouch ? touchRight : keysRight, l);
        ot::Rect lr, rr;
        if (fitSides(g.screenWidth(), g.screenHeight(), g.mm(1.0f), left, right, lr, rr) > cap) {
            g.label(lr, left, true);
            g.label(rr, right, true);
            return;
        }
    }
    g.label(r, layouts[chosen], true);
}

OT_COMPONENT(ControlsHint)
