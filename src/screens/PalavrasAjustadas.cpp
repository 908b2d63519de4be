#include "screens/PalavrasAjustadas.hpp"

#include "platform/Assets.hpp"
#include "platform/Engine.hpp"
#include "platform/GuiFit.hpp"
#include "platform/Scene.hpp"

#include <algorithm>
#include <cmath>

OT_COMPONENT(PalavrasAjustadas)

void PalavrasAjustadas::start() {
    scale0_ = node().scale();
    started_ = true;
    ot::Scene* s = object().scene();
    ot::Camera* cam = s ? s->mainCamera() : nullptr;
    if (cam && cam->object) {
        const ot::Vec3 q = cam->toView(node().position());
        left0_ = q.x - std::fabs(scale0_.x) * 0.5f;
    }
    fit(engine().screenSize(), engine().dpi());
}

void PalavrasAjustadas::update() { fit(engine().screenSize(), engine().dpi()); }

void PalavrasAjustadas::fit(ot::Vec2 screen, float dpi) {
    ot::Scene* s = object().scene();
    ot::Camera* cam = s ? s->mainCamera() : nullptr;
    ot::Renderer* r = object().renderer.get();
    const ot::Texture* t = r ? r->material.texture : nullptr;
    if (!started_ || !cam || !cam->object || !t || t->textCap <= 0 || t->height <= 0 || screen.x <= 0 ||
        screen.y <= 0 || !(dpi > 0))
        return;
    const ot::Node& eye = cam->object->node;
    ot::Vec3 q = cam->toView(node().position());
    if (q.z <= 0) return;
    const auto [halfW, halfH] = cam->viewAt(q.z, screen.x / screen.y);
    const float perUnit = screen.y / (2 * halfH);  // pixels per world unit at the words' depth
    const float mmPx = dpi / 25.4f;
    const float w0 = std::fabs(scale0_.x);
    const float caps = t->textCap / static_cast<float>(t->height) * std::fabs(scale0_.y) * perUnit;
    const float want = std::max(1.0f, ot::kCapitalMm * mmPx / caps);
    // Room across the screen at the words' depth, in camera x.
    const float edge = margem * mmPx / perUnit;
    const float right = halfW - edge;
    float left = -halfW + edge;
    if (screen.x >= screen.y) {
        // Right of the line if the words reach their size there; else over the whole width,
        // for words that can be read matter more than the car they pass over.
        const ot::Vec3 line = cam->toView(ot::Vec3(esquerda, node().position().y, node().position().z));
        const float kept = std::max(left, std::min(line.x, left0_));
        if (right - kept >= w0 * want) left = kept;
    }
    const float width = std::max(w0, std::min(w0 * want, right - left));
    const float grow = width / w0;
    const float x0 = std::max(left, std::min(left0_, right - width));
    node().setScale({scale0_.x * grow, scale0_.y * grow, scale0_.z});
    q.x = x0 + width * 0.5f;
    node().setPosition(eye.position() + eye.rotation() * q);
}
