#include "screens/BotoesAjustados.hpp"

#include "platform/Assets.hpp"
#include "platform/Engine.hpp"
#include "platform/GuiFit.hpp"
#include "platform/Scene.hpp"

#include <algorithm>
#include <cmath>

OT_COMPONENT(BotoesAjustados)

namespace {

template <class F> void eachRendered(ot::Node& n, const F& f) {
    ot::SceneObject* o = n.object();
    if (o && !o->activeInHierarchy()) return;
    if (o && o->renderer && o->renderer->enabled) f(*o);
    for (ot::Node* c : n.children())
        if (c) eachRendered(*c, f);
}

// The screen rectangle (pixels, y downward) of everything a node shows; w <= 0: nothing.
ot::Rect shownRect(ot::Scene& s, ot::Node& n, ot::Vec2 screen) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1, y1 = -1;
    eachRendered(n, [&](ot::SceneObject& o) {
        ot::Rect r;
        if (!ot::screenRectOf(s, o, screen, r) || r.w <= 0 || r.h <= 0) return;
        x0 = std::min(x0, r.x);
        y0 = std::min(y0, r.y);
        x1 = std::max(x1, r.x + r.w);
        y1 = std::max(y1, r.y + r.h);
    });
    return x1 < 0 ? ot::Rect{} : ot::Rect{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

void BotoesAjustados::arrange(bool upright) {
    if (!colunaDeEmPe) return;
    if (children_.empty())
        for (ot::Node* c : node().children())
            if (c) children_.push_back({c, c->localPosition()});
    if (!upright) {
        for (const Child& c : children_) c.node->setLocalPosition(c.row);
        return;
    }
    // The places of the row, left to right; buttons at one place (one per language) share it.
    std::vector<float> xs;
    float rowH = 0, mid = 0;
    for (const Child& c : children_) {
        if (std::none_of(xs.begin(), xs.end(), [&](float x) { return std::abs(x - c.row.x) < 0.01f; }))
            xs.push_back(c.row.x);
        rowH = std::max(rowH, c.node->scale().y);
        mid += c.row.x;
    }
    if (xs.size() < 2) return;
    std::sort(xs.begin(), xs.end());
    mid /= static_cast<float>(children_.size());
    const float step = rowH * 1.35f;
    for (const Child& c : children_) {
        const auto at = std::find_if(xs.begin(), xs.end(), [&](float x) { return std::abs(x - c.row.x) < 0.01f; });
        const float k = static_cast<float>(at - xs.begin());
        c.node->setLocalPosition({mid, c.row.y - k * step, c.row.z});
    }
}

void BotoesAjustados::start() {
    scale0_ = node().scale();
    local0_ = node().localPosition();
    started_ = true;
    fit(engine().screenSize(), engine().dpi());
}

void BotoesAjustados::update() { fit(engine().screenSize(), engine().dpi()); }

void BotoesAjustados::fit(ot::Vec2 screen, float dpi) {
    ot::Scene* s = object().scene();
    ot::Camera* cam = s ? s->mainCamera() : nullptr;
    if (!started_ || !cam || !cam->object || screen.x <= 0 || screen.y <= 0 || !(dpi > 0)) return;
    node().setScale(scale0_);
    node().setLocalPosition(local0_);
    arrange(screen.y > screen.x);
    const ot::Node& eye = cam->object->node;
    ot::Vec3 q = cam->toView(node().position());
    if (q.z <= 0) {
        // A group that rides on the camera (a HUD): the depth of what it shows.
        float depth = 0;
        eachRendered(node(), [&](ot::SceneObject& o) {
            if (depth <= 0) depth = cam->toView(o.node.position()).z;
        });
        q.z = depth;
    }
    if (q.z <= 0) return;
    const float aspect = screen.x / screen.y;
    const auto [halfW, halfH] = cam->viewAt(q.z, aspect);
    const float perPixel = 2 * halfH / screen.y;  // world units a pixel at the group's depth
    const float px = dpi / 25.4f;  // pixels a millimetre
    const float m = margem * px;
    // The screen part the group keeps to: under the other group upright, if one is given,
    // else right of the line, if one is given.
    // Inside the safe area, clear of the system's gesture strips.
    const ot::Rect safe = gui().safeArea();
    float left = safe.x + m, top = safe.y + m;
    const bool upright = screen.y > screen.x;
    const ot::Rect other = abaixoDe ? shownRect(*s, *abaixoDe, screen) : ot::Rect{};
    const float under = other.w > 0 && (upright || abaixoSempre) ? other.y + other.h : -1;
    if (under >= 0) {
        // Lying down the height is short: the margin once.
        top = std::max(top, under + (upright ? 2 * m : m));
    } else if (esquerda > -1e8f) {
        const ot::Vec3 line = cam->toView(ot::Vec3(esquerda, 0, 0));
        left = std::max(left, (line.x / halfW + 1) * 0.5f * screen.x);
        // Grown for a finger, the other group may reach past the line: right of it then.
        if (other.w > 0) left = std::max(left, other.x + other.w + 1);
    }
    const float right = safe.x + safe.w - m, bottom = safe.y + safe.h - m;
    const float finger = std::max(ot::kFingerMm * px, gui().fingerPx());
    // How much the smallest button, or any words, falls short, and the group's pixels.
    float grow = 1;
    auto measure = [&](float& x0, float& y0, float& x1, float& y1, bool needs) {
        x0 = y0 = 1e9f;
        x1 = y1 = -1e9f;
        eachRendered(node(), [&](ot::SceneObject& o) {
            ot::Rect r;
            if (!ot::screenRectOf(*s, o, screen, r) || r.h <= 0 || r.w <= 0) return;
            x0 = std::min(x0, r.x);
            y0 = std::min(y0, r.y);
            x1 = std::max(x1, r.x + r.w);
            y1 = std::max(y1, r.y + r.h);
            if (!needs) return;
            if (o.tag == "Button") grow = std::max(grow, finger / std::min(r.w, r.h));
            const ot::Texture* t = o.renderer->material.texture;
            // Words are as tall as their quad's upright line, not its (tilted) rectangle.
            const float h = t && t->textCap > 0 && t->height > 0 ? ot::screenUprightOf(*s, o, screen) : 0;
            if (h > 0) grow = std::max(grow, ot::kCapitalMm * px / (h * t->textCap / static_cast<float>(t->height)));
        });
    };
    float x0, y0, x1, y1;
    measure(x0, y0, x1, y1, true);
    if (x1 <= x0 || y1 <= y0) return;
    // No larger than the room it keeps to.
    grow = std::min(grow, std::max(1.0f, std::min((right - left) / (x1 - x0), (bottom - top) / (y1 - y0))));
    const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
    float dx = 0, dy = 0;  // pixels, y downward
    if (grow > 1) {
        // Grown around the middle of what it shows, not around its node.
        // Across the view only: a group on the camera keeps its depth.
        node().setScale(ot::Vec3(scale0_.x * grow, scale0_.y * grow, scale0_.z));
        measure(x0, y0, x1, y1, false);
        dx = cx - (x0 + x1) * 0.5f;
        dy = cy - (y0 + y1) * 0.5f;
    }
    // Under the other group: centred across, just below it.
    if (under >= 0 && upright) {
        dx = screen.x * 0.5f - (x0 + x1) * 0.5f;
        dy = top - y0;
    }
    // Then whole in its room, moved as little as it must.
    if (x1 + dx > right) dx = right - x1;
    if (x0 + dx < left) dx = left - x0;
    if (y1 + dy > bottom) dy = bottom - y1;
    if (y0 + dy < top) dy = top - y0;
    if (dx == 0 && dy == 0) return;
    node().setPosition(node().position() + eye.rotation() * ot::Vec3(dx * perPixel, -dy * perPixel, 0));
}
