#include "GuiFit.hpp"

#include "Assets.hpp"
#include "Gui.hpp"

#include <algorithm>
#include <cmath>

namespace ot {

namespace {

bool pictureSize(Texture* t, float& w, float& h) {
    if (!t) return false;
    if (t->width <= 0 && !t->path.empty() && !t->probed) t->probe();
    if (t->width <= 0 || t->height <= 0) return false;
    w = static_cast<float>(t->width);
    h = static_cast<float>(t->height);
    return true;
}

// How much larger than its own pixels a picture must be drawn for its capitals to reach
// the goal (0 when it has no words).
float wordsScale(const Gui& g, Texture* t) {
    float w = 0, h = 0;
    if (!pictureSize(t, w, h) || t->textCap <= 0) return 0;
    return g.mm(kCapitalMm) / t->textCap;
}

// The smallest width and height the item needs.
void needs(const Gui& g, const FitItem& it, float& minW, float& minH) {
    const float finger = g.mm(kFingerMm);
    float pw = 0, ph = 0;
    pictureSize(it.picture, pw, ph);
    const float k = wordsScale(g, it.picture);
    switch (it.kind) {
    case FitItem::Label:
        minW = pw * k;
        minH = ph * k;
        break;
    case FitItem::Button:
        // The picture sits inside a frame of 6 % of the short side.
        minH = std::max(finger, ph * k / 0.88f);
        minW = std::max(finger, pw * k + 0.12f * minH);
        break;
    case FitItem::Toggle: {
        minH = std::max(finger, ph * k);
        const float box = g.tickBoxSize(minH);
        const float words = it.picture ? pw * k + 4 * g.scale() : g.textWidth(it.text, minH) + 6 * g.scale();
        minW = std::max(finger, box + words);
        break;
    }
    case FitItem::Slider:
        minW = finger;
        minH = finger;
        break;
    case FitItem::Obstacle: minW = minH = 0; break;
    }
}

Rect areaOf(const FitItem& it) { return it.kind == FitItem::Label ? labelArea(it.picture, it.rect) : it.rect; }

void keepOnScreen(FitItem& it, float sw, float sh) {
    Rect& r = it.rect;
    const Rect a = areaOf(it);
    float dx = 0, dy = 0;
    if (a.x + a.w > sw) dx = sw - (a.x + a.w);
    if (a.x + dx < 0) dx = -a.x;
    if (a.y + a.h > sh) dy = sh - (a.y + a.h);
    if (a.y + dy < 0) dy = -a.y;
    r.x += dx;
    r.y += dy;
}

}  // namespace

Rect labelArea(const Texture* picture, Rect r) {
    if (!picture || picture->width <= 0 || picture->height <= 0) return r;
    const float tw = static_cast<float>(picture->width), th = static_cast<float>(picture->height);
    const float s = std::min(r.w / tw, r.h / th);
    const float h = th * s;
    return Rect{r.x, r.y + (r.h - h) * 0.5f, tw * s, h};
}

void fitToDensity(const Gui& g, FitItem* items, size_t count) {
    const float sw = static_cast<float>(g.screenWidth()), sh = static_cast<float>(g.screenHeight());
    for (size_t i = 0; i < count; ++i) {
        FitItem& it = items[i];
        it.grown = false;
        if (it.kind == FitItem::Obstacle) continue;
        float minW = 0, minH = 0;
        needs(g, it, minW, minH);
        if (it.kind == FitItem::Label) {
            // A label grows its picture, not its box.
            const Rect a = labelArea(it.picture, it.rect);
            if (minH <= a.h + 0.01f) continue;
            const float cx = a.x + a.w * 0.5f, cy = a.y + a.h * 0.5f;
            it.rect = Rect{cx - minW * 0.5f, cy - minH * 0.5f, minW, minH};
        } else {
            Rect& r = it.rect;
            if (r.w >= minW - 0.01f && r.h >= minH - 0.01f) continue;
            const float w = std::max(r.w, minW), h = std::max(r.h, minH);
            r = Rect{r.x + (r.w - w) * 0.5f, r.y + (r.h - h) * 0.5f, w, h};
        }
        it.grown = true;
        it.rect.w = std::min(it.rect.w, sw);
        it.rect.h = std::min(it.rect.h, sh);
        keepOnScreen(it, sw, sh);
    }
    // Push grown items off the others along the shorter way out, a few rounds until still.
    for (int round = 0; round < 200; ++round) {
        bool moved = false;
        for (size_t i = 0; i < count; ++i)
            for (size_t j = i + 1; j < count; ++j) {
                FitItem &p = items[i], &q = items[j];
                const bool pWall = p.kind == FitItem::Obstacle, qWall = q.kind == FitItem::Obstacle;
                if (pWall && qWall) continue;
                if (!p.grown && !q.grown && !pWall && !qWall) continue;
                const Rect a = areaOf(p), b = areaOf(q);
                const float ox = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
                const float oy = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
                if (ox <= 0.01f || oy <= 0.01f) continue;
                const bool vertical = oy <= ox;
                const float pc = vertical ? a.y + a.h * 0.5f : a.x + a.w * 0.5f;
                const float qc = vertical ? b.y + b.h * 0.5f : b.x + b.w * 0.5f;
                const float dir = pc <= qc ? -1.0f : 1.0f;  // p goes up (or left) when it is above
                const float gap = vertical ? oy : ox;
                // Whatever a grown control or an obstacle pushes moves as well, so a column
                // makes room as a whole.
                if (!pWall) p.grown = true;
                if (!qWall) q.grown = true;
                const bool pMoves = !pWall, qMoves = !qWall;
                const float share = pMoves && qMoves ? 0.5f : 1.0f;
                float& pv = vertical ? p.rect.y : p.rect.x;
                float& qv = vertical ? q.rect.y : q.rect.x;
                if (pMoves) pv += dir * gap * share;
                if (qMoves) qv -= dir * gap * share;
                if (pMoves) keepOnScreen(p, sw, sh);
                if (qMoves) keepOnScreen(q, sw, sh);
                moved = true;
            }
        if (!moved) break;
    }
}

}  // namespace ot
