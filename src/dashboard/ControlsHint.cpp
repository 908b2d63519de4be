#include "dashboard/ControlsHint.hpp"

#include "platform/Engine.hpp"
#include "platform/Gui.hpp"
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
            if (!t) continue;
            if (t->width <= 0) t->probe();
            if (t->width <= 0 || t->height <= 0 || t->textCap <= 0) continue;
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
    g.label(r, layouts[chosen], true);
}

OT_COMPONENT(ControlsHint)
