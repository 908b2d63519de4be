#include "dashboard/ArranjoPainel.hpp"

#include "platform/Engine.hpp"
#include "platform/Gui.hpp"
#include "platform/GuiFit.hpp"
#include "platform/Scene.hpp"
#include "platform/Verbs.hpp"
#include "screens/TelaPauseGame.hpp"

#include <algorithm>
#include <cmath>

OT_COMPONENT(ArranjoPainel)

namespace {
ot::Texture* textureOf(ot::Node* n) {
    ot::Renderer* r = ot::rendererOf(n);
    ot::Texture* t = r ? r->material.texture : nullptr;
    if (t && t->width <= 0) t->probe();
    return t && t->width > 0 && t->height > 0 ? t : nullptr;
}
}  // namespace

ArranjoPainel::Group ArranjoPainel::gather(const std::vector<ot::Node*>& nodes) {
    Group g;
    g.x0 = g.y0 = 1e9f;
    g.x1 = g.y1 = -1e9f;
    for (ot::Node* n : nodes) {
        if (!n) continue;
        const ot::Vec3 p = n->localPosition(), s = n->scale();
        g.pieces.push_back({n, p, s});
        g.x0 = std::min(g.x0, p.x - std::fabs(s.x) / 2);
        g.x1 = std::max(g.x1, p.x + std::fabs(s.x) / 2);
        g.y0 = std::min(g.y0, p.y - std::fabs(s.y) / 2);
        g.y1 = std::max(g.y1, p.y + std::fabs(s.y) / 2);
    }
    if (g.pieces.empty()) g.x0 = g.y0 = g.x1 = g.y1 = 0;
    return g;
}

float ArranjoPainel::smallestCaps(const Group& g) {
    float caps = 0;
    for (const Piece& p : g.pieces) {
        const ot::Texture* t = textureOf(p.node);
        if (!t || t->textCap <= 0) continue;
        const float c = t->textCap / static_cast<float>(t->height) * std::fabs(p.scale.y);
        caps = caps > 0 ? std::min(caps, c) : c;
    }
    return caps;
}

void ArranjoPainel::place(const Group& g, float k, float x, float y) {
    for (const Piece& p : g.pieces) {
        p.node->setLocalPosition({x + (p.pos.x - g.x0) * k, y - (g.y1 - p.pos.y) * k, p.pos.z});
        p.node->setScale({p.scale.x * k, p.scale.y * k, p.scale.z});
    }
}

bool ArranjoPainel::shows(const Group& g) {
    return std::any_of(g.pieces.begin(), g.pieces.end(), [](const Piece& p) {
        const ot::Renderer* r = ot::rendererOf(p.node);
        return r && r->enabled && p.node->object()->activeInHierarchy();
    });
}

void ArranjoPainel::start() {
    left_ = gather(esquerda);
    right_ = gather(direita);
    clock_ = gather(relogio);
    goal_ = gather(meta);
    started_ = true;
    arrange(engine().screenSize(), engine().dpi());
}

void ArranjoPainel::update() { arrange(engine().screenSize(), engine().dpi()); }

void ArranjoPainel::arrange(ot::Vec2 screen, float dpi) {
    ot::Scene* s = object().scene();
    const ot::Camera* cam = s ? s->mainCamera() : nullptr;
    if (!started_ || !cam || screen.x <= 0 || screen.y <= 0 || !(dpi > 0) || left_.pieces.empty()) return;
    // Laid out again only when what it depends on changes: the race's frames stay cheap.
    Inputs now;
    now.screen = screen;
    now.dpi = dpi;
    now.safe = gui().safeArea();
    now.button = engine().pauseButtonShown && input().lastDevice() == ot::InputDevice::Touch;
    now.goal = shows(goal_);
    now.aspect = cam->tanHalfView(screen.x / screen.y);
    size_t i = 0;
    for (const Group* g : {&left_, &right_, &clock_, &goal_})
        for (const Piece& p : g->pieces)
            if (i < now.caps.size()) {
                const ot::Texture* t = textureOf(p.node);
                now.caps[i++] = t && t->textCap > 0 ? t->textCap / static_cast<float>(t->height) : 0.0f;
            }
    if (laidOut_ && now == last_) return;
    last_ = now;
    laidOut_ = true;
    const float depth = left_.pieces.front().pos.z;
    const auto [halfW, halfH] = cam->viewAt(depth, screen.x / screen.y);
    const float unitPx = screen.y / (2 * halfH);  // pixels a unit at the panels' depth
    const float mmUnits = dpi / 25.4f / unitPx;  // units a millimetre
    // The safe area in units: left, right, top.
    const ot::Rect safe = now.safe;
    const float sx0 = (safe.x / screen.x * 2 - 1) * halfW + margem;
    const float sx1 = ((safe.x + safe.w) / screen.x * 2 - 1) * halfW - margem;
    const float sTop = (1 - safe.y / screen.y * 2) * halfH - margem;
    // How much each group must grow for its words to read.
    const float goalCaps = palavrasMm * mmUnits;
    const auto need = [&](const Group& g) {
        const float c = smallestCaps(g);
        return c > 0 ? goalCaps / c : 1.0f;
    };
    const float kPanels = std::max({1.0f, need(left_), need(right_), need(clock_), need(goal_)});

    // The scene's one row, grown about its top middle.
    const float top0 = std::max({left_.y1, right_.y1, clock_.y1, goal_.y1});
    const float rowW = (std::max(right_.x1, goal_.x1) - std::min(left_.x0, goal_.x0)) * kPanels;
    const bool twoRows = rowW > sx1 - sx0;
    // The touch player's pause button, in units: its left and bottom edges, a little apart.
    const bool button = now.button;
    const ot::Rect b = TelaPauseGame::pauseButtonRect(gui());
    const float buttonX0 = (b.x / screen.x * 2 - 1) * halfW - 0.02f;
    const float buttonY0 = (1 - (b.y + b.h) / screen.y * 2) * halfH - 0.02f;
    float middleBottom = 0;
    if (!twoRows) {
        // Grown, the row rises into the scene's top margin to leave the sky below it; it is
        // kept below a notch or the status bar.
        const float rise = std::min(1.0f, (kPanels - 1) / 0.1f);
        const float drop = top0 - std::min(top0 + (sTop - top0) * rise, sTop);
        const auto at = [&](const Group& g, float dx) {
            const float x = g.x0 * kPanels + dx;
            place(g, kPanels, x, top0 - (top0 - g.y1) * kPanels - drop);
        };
        // The side panels kept inside the safe area; the middle ones stay in the middle. The
        // touch player's pause button in the corner moves the row left as far as it can go,
        // and the speed panels under the button if that is not enough.
        const float dxLeft = std::max(0.0f, sx0 - left_.x0 * kPanels);
        float dxRight = std::min(0.0f, sx1 - right_.x1 * kPanels), shift = 0, below = 0;
        if (button) {
            const float over = right_.x1 * kPanels + dxRight - buttonX0;
            shift = std::clamp(over, 0.0f, std::max(0.0f, left_.x0 * kPanels + dxLeft - sx0));
            if (over > shift + 1e-4f) below = std::max(0.0f, top0 - (top0 - right_.y1) * kPanels - drop - buttonY0);
        }
        at(left_, dxLeft - shift);
        at(clock_, -shift);
        at(goal_, -shift);
        const float x = right_.x0 * kPanels + dxRight - shift;
        place(right_, kPanels, x, top0 - (top0 - right_.y1) * kPanels - drop - below);
        middleBottom = top0 - (top0 - clock_.y0) * kPanels - drop;
    } else {
        // Upright: the cars and the speed side by side across the width, as large as the
        // width lets them up to what reads at a glance; the time bar and the goal card under.
        const float kMost = std::max(kPanels, maiorMm * mmUnits / std::max(0.001f, std::min(smallestCaps(left_),
                                                                                             smallestCaps(right_))));
        // Under the touch player's pause button in the corner: the row keeps the whole width.
        const float top = button ? std::min(sTop, buttonY0) : sTop;
        const float k1 = std::clamp((sx1 - sx0 - folga) / (left_.w() + right_.w()), kPanels, kMost);
        place(left_, k1, sx0, top);
        place(right_, k1, sx1 - right_.w() * k1, top);
        const float row1Bottom = top - std::max(left_.h(), right_.h()) * k1;
        // The time bar as wide as it reads well, never wider than the screen.
        const float kClock = std::min(k1, (sx1 - sx0) / std::max(0.001f, clock_.w()));
        const float clockTop = row1Bottom - folga;
        place(clock_, kClock, -clock_.w() * kClock / 2, clockTop);
        const float goalTop = clockTop - clock_.h() * kClock - folga;
        const float kGoal = std::min(kPanels, (sx1 - sx0) / std::max(0.001f, goal_.w()));
        place(goal_, kGoal, -goal_.w() * kGoal / 2, goalTop);
        middleBottom = clockTop - clock_.h() * kClock;
    }
    // What shows in the middle now: the goal card during its seconds.
    if (!goal_.pieces.empty() && now.goal) {
        middleBottom = std::min(middleBottom, goal_.pieces.front().node->localPosition().y -
                                                  goal_.pieces.front().node->scale().y / 2);
    }
    // Under the side panels too: a sign is wider than the middle.
    for (const Group* g : {&left_, &right_})
        for (const Piece& p : g->pieces)
            middleBottom = std::min(middleBottom, p.node->localPosition().y - std::fabs(p.node->scale().y) / 2);
    middle_ = {sx0, sx1, middleBottom, mmUnits, true};
    // What lies under the dashboard (the controls hint) reads where it ends; the goal card's
    // place counts after it has gone, so nothing under it moves up in the middle of its seconds.
    bottomPx_ = 0;
    for (const Group* g : {&left_, &right_, &clock_, &goal_})
        for (const Piece& p : g->pieces) {
            ot::Rect r;
            if (ot::screenRectOf(*s, *p.node->object(), screen, r)) bottomPx_ = std::max(bottomPx_, r.y + r.h);
        }
}
