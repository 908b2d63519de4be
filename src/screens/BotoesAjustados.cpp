#include "screens/BotoesAjustados.hpp"

#include "platform/Assets.hpp"
#include "platform/Engine.hpp"
#include "platform/GuiFit.hpp"
#include "platform/Scene.hpp"

#include <algorithm>
#include <cmath>

OT_COMPONENT(BotoesAjustados)

namespace {

template <class F>
void eachRendered(ot::Node& n, const F& f) {
    ot::SceneObject* o = n.object();
    if (o && !o->activeInHierarchy()) return;
    if (o && o->renderer && o->renderer->enabled) f(*o);
    for (ot::Node* c : n.children())
        if (c) eachRendered(*c, f);
}

}  // namespace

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
    const float px = dpi / 25.4f;  // pixels per millimetre
    // How much the smallest button, or its words, falls short.
    float grow = 1;
    eachRendered(node(), [&](ot::SceneObject& o) {
        ot::Rect r;
        if (o.tag != "Button" || !ot::screenRectOf(*s, o, screen, r) || r.h <= 0 || r.w <= 0) return;
        grow = std::max(grow, ot::kFingerMm * px / std::min(r.w, r.h));
        const ot::Texture* t = o.renderer->material.texture;
        if (t && t->textCap > 0 && t->height > 0)
            grow = std::max(grow, ot::kCapitalMm * px / (r.h * t->textCap / static_cast<float>(t->height)));
    });
    if (grow > 1) node().setScale(scale0_ * grow);
    // Then whole on the screen: the group's pixels, moved back inside by as much as they
    // stick out, at the group's own depth.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    eachRendered(node(), [&](ot::SceneObject& o) {
        ot::Rect r;
        if (!ot::screenRectOf(*s, o, screen, r)) return;
        x0 = std::min(x0, r.x);
        y0 = std::min(y0, r.y);
        x1 = std::max(x1, r.x + r.w);
        y1 = std::max(y1, r.y + r.h);
    });
    if (x1 < x0) return;
    const float m = margem * px;
    float dx = 0, dy = 0;  // pixels, y downward
    if (x1 > screen.x - m) dx = screen.x - m - x1;
    if (x0 + dx < m) dx = m - x0;
    if (y1 > screen.y - m) dy = screen.y - m - y1;
    if (y0 + dy < m) dy = m - y0;
    if (dx == 0 && dy == 0) return;
    const ot::Node& eye = cam->object->node;
    const ot::Vec3 q = glm::inverse(eye.rotation()) * (node().position() - eye.position());
    if (q.z <= 0) return;
    const float halfH = std::tan(glm::radians(cam->verticalFov(screen.x / screen.y)) * 0.5f) * q.z;
    const float perPixel = 2 * halfH / screen.y;
    const ot::Vec3 move = eye.rotation() * ot::Vec3(dx * perPixel, -dy * perPixel, 0);
    node().setPosition(node().position() + move);
}
