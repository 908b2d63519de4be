#include "GuiFit.hpp"

#include "Assets.hpp"
#include "Gui.hpp"
#include "Scene.hpp"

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
    const float finger = g.fingerPx();
    float pw = 0, ph = 0;
    pictureSize(it.picture, pw, ph);
    const float k = wordsScale(g, it.picture);
    switch (it.kind) {
        case FitItem::Label:
            minW = pw * k;
            minH = ph * k;
            break;
        case FitItem::Button: {
            // The picture sits inside a frame of 6 % of the short side.
            minH = std::max(finger, ph * k / 0.88f);
            const float h = std::max(it.rect.h, minH);
            minW = std::max(finger, pw * k + 0.12f * h);
            if (minW < h) minW = std::max(minW, pw * k / 0.88f);  // taller than wide: the frame is of the width
            break;
        }
        case FitItem::Toggle: {
            minH = std::max(finger, ph * k);
            const float box = g.tickBoxSize(minH);
            const float words = it.picture ? pw * k + 4 * g.scale() : g.textWidth(it.text) + 6 * g.scale();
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

Rect areaOf(const FitItem& it) { return it.kind == FitItem::Label ? wordsArea(it.picture, it.rect) : it.rect; }

bool short1(const Gui& g, const FitItem& it) {
    if (it.kind == FitItem::Obstacle) return false;
    float minW = 0, minH = 0;
    needs(g, it, minW, minH);
    if (it.kind == FitItem::Label) return minH > labelArea(it.picture, it.rect).h + 0.01f;
    return it.rect.w < minW - 0.01f || it.rect.h < minH - 0.01f;
}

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

Rect wordsArea(const Texture* picture, Rect r) {
    const Rect a = labelArea(picture, r);
    if (!picture || picture->textCap <= 0 || picture->height <= 0) return a;
    const float caps = a.h * picture->textCap / static_cast<float>(picture->height);
    return Rect{a.x, a.y + (a.h - caps) * 0.5f, a.w, caps};
}

bool fallsShort(const Gui& g, const FitItem* items, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (short1(g, items[i])) return true;
    return false;
}

namespace {

// The sizes every pair needs: the caption's picture tall enough for its capitals, the
// control tall enough for a finger.
struct PairSizes {
    float labelH = 0, labelW = 0, controlH = 0, controlW = 0;
    float wordsH = 0;  // the caption's line: its capitals and room for accents above them
};

PairSizes pairSizes(const Gui& g, const FitItem* pairs, size_t pairCount) {
    PairSizes z;
    for (size_t i = 0; i < pairCount; ++i) {
        const FitItem &lab = pairs[2 * i], &ctl = pairs[2 * i + 1];
        float minW = 0, minH = 0;
        needs(g, lab, minW, minH);
        const Rect a = labelArea(lab.picture, lab.rect);
        const float h = std::max(minH, a.h);
        z.labelH = std::max(z.labelH, h);
        z.labelW = std::max(z.labelW, a.h > 0 ? a.w * h / a.h : minW);
        const Texture* t = lab.picture;
        const float caps = t && t->textCap > 0 && t->height > 0 ? h * t->textCap / static_cast<float>(t->height) : h;
        z.wordsH = std::max(z.wordsH, caps * 1.35f);
        needs(g, ctl, minW, minH);
        z.controlH = std::max({z.controlH, minH, ctl.rect.h});
        z.controlW = std::max({z.controlW, minW, ctl.rect.w});
    }
    return z;
}

}  // namespace

float stackHeight(const Gui& g, const FitItem* pairs, size_t pairCount) {
    const PairSizes z = pairSizes(g, pairs, pairCount);
    const float n = static_cast<float>(pairCount);
    return n * (z.wordsH + z.controlH) + std::max(0.0f, n - 1) * g.mm(0.5f);
}

void stackPairs(const Gui& g, FitItem* pairs, size_t pairCount, Rect area, Rect keepOut, float spillBottom) {
    if (pairCount == 0) return;
    float gap = g.mm(1.5f);
    const PairSizes z = pairSizes(g, pairs, pairCount);
    const float labelH = z.labelH, labelW = z.labelW, controlH = z.controlH, controlW = z.controlW;
    // A pair is its caption's line over its control: the caption's picture may reach past
    // that line with its empty margins.
    const float pairH = z.wordsH + controlH;
    // A single column that only fits closer together gets the smaller gap.
    if (stackHeight(g, pairs, pairCount) <= area.h && static_cast<float>(pairCount) * (pairH + gap) - gap > area.h)
        gap = g.mm(0.5f);
    float bottom = area.y + area.h;
    // A column that reaches under the keep-out (the screen's title) starts below it.
    auto columnTop = [&](float x, float w) {
        const bool under = keepOut.w > 0 && x < keepOut.x + keepOut.w && x + w > keepOut.x;
        return under ? std::max(area.y, keepOut.y + keepOut.h + gap) : area.y;
    };
    auto capacity = [&](float top) {
        return std::max(0, static_cast<int>(std::floor((bottom - top + gap) / (pairH + gap))));
    };
    // The fewest columns that hold every pair, each as wide as its captions if it can be.
    int cols = 1;
    float colW = area.w;
    for (int c = 1; c <= 3; ++c) {
        const float w = (area.w - static_cast<float>(c - 1) * gap) / static_cast<float>(c);
        if (c > 1 && w < labelW * 0.9f) break;
        cols = c;
        colW = w;
        int room = 0;
        for (int k = 0; k < c; ++k) room += capacity(columnTop(area.x + static_cast<float>(k) * (w + gap), w));
        if (room >= static_cast<int>(pairCount)) break;
    }
    // Still not room for all: rather over what lies below the area than off the screen.
    {
        int room = 0;
        for (int k = 0; k < cols; ++k) room += capacity(columnTop(area.x + static_cast<float>(k) * (colW + gap), colW));
        if (room < static_cast<int>(pairCount) && spillBottom > bottom) bottom = spillBottom;
    }
    // Controls no wider than the panel made them, or than their captions.
    const float used = std::min(colW, std::max(controlW, labelW));
    size_t i = 0;
    for (int k = 0; k < cols && i < pairCount; ++k) {
        const float x = area.x + static_cast<float>(k) * (colW + gap);
        const float top = columnTop(x, used);
        // Fill the columns in turn; the last one takes whatever is left.
        const size_t left = pairCount - i;
        const size_t take = k == cols - 1 ? left : std::min(left, static_cast<size_t>(std::max(1, capacity(top))));
        for (size_t r = 0; r < take; ++r, ++i) {
            const float y = top + static_cast<float>(r) * (pairH + gap);
            FitItem &lab = pairs[2 * i], &ctl = pairs[2 * i + 1];
            const Rect a = labelArea(lab.picture, lab.rect);
            const float w = a.h > 0 ? a.w * labelH / a.h : labelW;
            // The capitals' band sits at the bottom of the caption's line.
            const Texture* t = lab.picture;
            const float caps =
                t && t->textCap > 0 && t->height > 0 ? labelH * t->textCap / static_cast<float>(t->height) : labelH;
            const float capsTop = y + z.wordsH - caps;
            lab.rect = Rect{x, capsTop - (labelH - caps) * 0.5f, std::min(w, colW + gap * 0.9f), labelH};
            ctl.rect = Rect{x, y + z.wordsH, used, controlH};
            lab.grown = ctl.grown = true;
        }
    }
}

void stackList(const Gui& g, FitItem* items, size_t count, Rect area) {
    const float gap = g.mm(1.5f);
    float y = area.y;
    for (size_t i = 0; i < count; ++i) {
        FitItem& it = items[i];
        float minW = 0, minH = 0;
        needs(g, it, minW, minH);
        const float w = std::min(std::max(it.rect.w, minW), area.w), h = std::max(it.rect.h, minH);
        it.rect = Rect{area.x, y, w, h};
        it.grown = true;
        y += h + gap;
    }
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
                const bool pWords = p.kind == FitItem::Label, qWords = q.kind == FitItem::Label;
                if ((pWall && qWall) || (pWords && qWords)) continue;
                // Words give way to anything that takes touches; two controls only part when
                // one of them grew (or was pushed); an obstacle pushes whatever lies on it.
                bool pMoves = false, qMoves = false;
                if (pWords || qWords) {
                    // Words caught between two controls that leave them no room: after a
                    // while the control makes room too.
                    const bool stuck = round >= 50;
                    pMoves = pWords || (stuck && !pWall);
                    qMoves = qWords || (stuck && !qWall);
                } else if (pWall || qWall) {
                    pMoves = !pWall;
                    qMoves = !qWall;
                } else if (p.grown || q.grown) {
                    pMoves = qMoves = true;
                } else {
                    continue;
                }
                const Rect a = areaOf(p), b = areaOf(q);
                const float ox = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
                const float oy = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
                if (ox <= 0.001f || oy <= 0.001f) continue;
                const bool vertical = oy <= ox;
                const float pc = vertical ? a.y + a.h * 0.5f : a.x + a.w * 0.5f;
                const float qc = vertical ? b.y + b.h * 0.5f : b.x + b.w * 0.5f;
                const float dir = pc <= qc ? -1.0f : 1.0f;  // p goes up (or left) when it is above
                const float gap = (vertical ? oy : ox) + 0.02f;  // a hair more: edges are shared, not overlapped
                if (pMoves) p.grown = true;
                if (qMoves) q.grown = true;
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

namespace ot {

bool screenRectOf(const Scene& s, const SceneObject& o, Vec2 screen, Rect& out) {
    const Camera* cam = s.mainCamera();
    if (!cam || !cam->object || screen.x <= 0 || screen.y <= 0) return false;
    const Node& eye = cam->object->node;
    const Quat inv = glm::inverse(eye.rotation());
    const float aspect = screen.x / screen.y;
    const float t = cam->tanHalfView(aspect);
    const Mat4 m = o.node.worldMatrix();
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (float cx : {-0.5f, 0.5f})
        for (float cy : {-0.5f, 0.5f}) {
            const Vec3 q = inv * (Vec3(m * Vec4(cx, cy, 0, 1)) - eye.position());
            if (q.z <= 0) return false;
            const float sx = (q.x / (q.z * t * aspect) + 1) * 0.5f * screen.x;
            const float sy = (1 - q.y / (q.z * t)) * 0.5f * screen.y;
            x0 = std::min(x0, sx);
            x1 = std::max(x1, sx);
            y0 = std::min(y0, sy);
            y1 = std::max(y1, sy);
        }
    out = Rect{x0, y0, x1 - x0, y1 - y0};
    return true;
}

float screenUprightOf(const Scene& s, const SceneObject& o, Vec2 screen) {
    const Camera* cam = s.mainCamera();
    if (!cam || !cam->object || screen.x <= 0 || screen.y <= 0) return 0;
    const Node& eye = cam->object->node;
    const Quat inv = glm::inverse(eye.rotation());
    const float aspect = screen.x / screen.y;
    const float t = cam->tanHalfView(aspect);
    const Mat4 m = o.node.worldMatrix();
    Vec2 p[2];
    for (int i = 0; i < 2; ++i) {
        const Vec3 q = inv * (Vec3(m * Vec4(0, i ? 0.5f : -0.5f, 0, 1)) - eye.position());
        if (q.z <= 0) return 0;
        p[i] = {(q.x / (q.z * t * aspect) + 1) * 0.5f * screen.x, (1 - q.y / (q.z * t)) * 0.5f * screen.y};
    }
    return glm::length(p[1] - p[0]);
}

size_t buttonObstacles(Scene& s, Vec2 screen, FitItem* out, size_t room) {
    size_t n = 0;
    for (const SceneObject* o : s.objects()) {
        if (n == room) break;
        if (o->tag != "Button" || !o->activeInHierarchy() || !o->renderer) continue;
        Rect r;
        if (screenRectOf(s, *o, screen, r)) out[n++] = FitItem(FitItem::Obstacle, r);
    }
    return n;
}

}  // namespace ot
