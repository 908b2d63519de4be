#include "dashboard/ControlsHint.hpp"

#include "dashboard/ArranjoPainel.hpp"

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
// The race keeps a 4:3 width in view: below that aspect the view opens up and down.
float viewHeight(float W, float H) { return std::min(H, W * 0.75f); }

bool probed(ot::Texture* t) {
    if (!t) return false;
    if (t->width <= 0) t->probe();
    return t->width > 0 && t->height > 0 && t->textCap > 0;
}

float bottomOf(const ot::Rect& r) { return r.y + r.h; }
}  // namespace

ot::Rect ControlsHint::skyBand(const Room& room) {
    const float W = room.width, H = room.height, g = room.pxPerMm * 0.6f;
    // Just above the horizon, where the road starts.
    const float horizon = H / 2 - viewHeight(W, H) * 0.045f;
    const float top = std::max(room.safe.y, room.dashboardBottom) + g;
    return ot::Rect{room.safe.x + g, top, room.safe.w - 2 * g, horizon - g - top};
}

int ControlsHint::fit(const Room& room, const Layouts& l, ot::Texture* pics[2], ot::Rect rects[2], float& capPx) {
    const float W = room.width, g = room.pxPerMm * 0.6f;
    const float goal = room.pxPerMm * (ot::kCapitalMm + 0.05f);
    int count = 0;
    capPx = 0;
    float best = -1;
    // One picture in a band, centred.
    const auto one = [&](ot::Texture* t, const ot::Rect& band, float largest) {
        if (!probed(t) || band.w <= 0 || band.h <= 0) return;
        const float tw = static_cast<float>(t->width), th = static_cast<float>(t->height);
        const float s = std::min({band.w / tw, band.h / th, largest / t->textCap});
        if (s * t->textCap <= best + 0.5f) return;  // the earlier layout wins a tie
        best = capPx = s * t->textCap;
        count = 1;
        pics[0] = t;
        rects[0] = ot::Rect{band.x + (band.w - tw * s) / 2, band.y + (band.h - th * s) / 2, tw * s, th * s};
    };
    // Two pictures at one scale, each centred across its own band, their tops level.
    const auto two = [&](ot::Texture* a, ot::Texture* b, const ot::Rect& ba, const ot::Rect& bb, float largest,
                         bool middle) {
        if (!probed(a) || !probed(b) || ba.w <= 0 || ba.h <= 0 || bb.w <= 0 || bb.h <= 0) return;
        float s = largest / std::min(a->textCap, b->textCap);
        for (const auto& [t, band] : {std::pair{a, ba}, std::pair{b, bb}})
            s = std::min({s, band.w / static_cast<float>(t->width), band.h / static_cast<float>(t->height)});
        const float caps = s * std::min(a->textCap, b->textCap);
        if (caps <= best + 0.5f) return;
        best = capPx = caps;
        count = 2;
        const float h = std::max(static_cast<float>(a->height), static_cast<float>(b->height)) * s;
        int i = 0;
        for (const auto& [t, band] : {std::pair{a, ba}, std::pair{b, bb}}) {
            const float w = static_cast<float>(t->width) * s;
            pics[i] = t;
            rects[i++] = ot::Rect{band.x + (band.w - w) / 2, middle ? band.y + (band.h - h) / 2 : band.y, w,
                                  static_cast<float>(t->height) * s};
        }
    };
    // Across the sky under the dashboard: the words at a glance, 4.5 mm at most.
    const ot::Rect sky = skyBand(room);
    const float half = (sky.w - g) / 2;
    const ot::Rect skyL{sky.x, sky.y, half, sky.h}, skyR{sky.x + half + g, sky.y, half, sky.h};
    const float glance = room.pxPerMm * 4.5f;
    one(l.oneRow, sky, glance);
    one(l.rows, sky, glance);
    two(l.left, l.right, skyL, skyR, glance, true);
    two(l.leftCol, l.rightCol, skyL, skyR, glance, true);
    if (best >= goal) return count;
    // Too low a sky: the halves beside the road, from under the dashboard down to the touch
    // arrows (or to the bottom, where they show nothing), no larger than reading needs.
    const float safeBottom = bottomOf(room.safe);
    const float touchTop = safeBottom - std::floor(room.height / 4) - std::floor(room.height / 16);
    const float top = std::max(room.safe.y, room.dashboardBottom) + g;
    const float bottom = (room.overTouchStrip ? safeBottom : touchTop) - g;
    const ot::Rect sideL{room.safe.x + g, top, W * 0.45f - g - room.safe.x - g, bottom - top};
    const ot::Rect sideR{W * 0.55f + g, top, room.safe.x + room.safe.w - g - (W * 0.55f + g), bottom - top};
    const float enough = room.pxPerMm * 3.0f;
    two(l.left, l.right, sideL, sideR, enough, false);
    two(l.leftCol, l.rightCol, sideL, sideR, enough, false);
    return count;
}

void ControlsHint::onGui() {
    if (left_ <= 0 || GameControles::gamePausado) return;
    const size_t l = GameControles::Ingles ? 0 : 1;
    const ot::InputDevice used = input().lastDevice();
    const bool isPad = used == ot::InputDevice::Pad, isTouch = used == ot::InputDevice::Touch;
    const auto of = [&](const std::vector<ot::Texture*>& k, const std::vector<ot::Texture*>& p,
                        const std::vector<ot::Texture*>& t) { return screens::pick(isPad ? p : isTouch ? t : k, l); };
    Layouts ls;
    ls.oneRow = of(keys, pad, touch);
    ls.rows = of(keysRows, padRows, touchRows);
    ls.left = of(keysLeft, padLeft, touchLeft);
    ls.right = of(keysRight, padRight, touchRight);
    ls.leftCol = of(keysLeftCol, padLeftCol, touchLeftCol);
    ls.rightCol = of(keysRightCol, padRightCol, touchRightCol);
    ot::Gui& g = gui();
    Room room;
    room.width = static_cast<float>(g.screenWidth());
    room.height = static_cast<float>(g.screenHeight());
    room.pxPerMm = g.mm(1.0f);
    room.safe = g.safeArea();
    // Under the dashboard as it is laid out; a scene without one keeps the upper fifth.
    room.dashboardBottom = painel ? painel->bottomPx() : room.height * 0.2f;
    room.overTouchStrip = !isTouch;
    ot::Texture* pics[2] = {nullptr, nullptr};
    ot::Rect rects[2];
    float cap = 0;
    const int n = fit(room, ls, pics, rects, cap);
    for (int i = 0; i < n; ++i) g.label(rects[i], pics[i], true);
}

OT_COMPONENT(ControlsHint)
