#include "screens/FundoAjustado.hpp"

#include "platform/Engine.hpp"
#include "platform/Scene.hpp"

#include <cmath>

OT_COMPONENT(FundoAjustado)

void FundoAjustado::start() {
    scale0_ = node().scale();
    started_ = true;
    fit(engine().screenSize());
}

void FundoAjustado::update() { fit(engine().screenSize()); }

void FundoAjustado::fit(ot::Vec2 screen) {
    ot::Scene* s = object().scene();
    ot::Camera* cam = s ? s->mainCamera() : nullptr;
    ot::Renderer* r = object().renderer.get();
    if (!started_ || !cam || !cam->object || !r || screen.x <= 0 || screen.y <= 0) return;
    const ot::Node& eye = cam->object->node;
    ot::Vec3 q = cam->toView(node().position());
    if (q.z <= 0) return;
    // The view at the picture's depth, centred on the camera's axis.
    const auto [halfW, halfH] = cam->viewAt(q.z, screen.x / screen.y);
    const float pa = aspecto > 0 ? aspecto : (scale0_.y != 0 ? std::fabs(scale0_.x / scale0_.y) : 16.0f / 9.0f);
    // The whole picture, as large as fits.
    const float pw = std::min(2 * halfW, 2 * halfH * pa), ph = pw / pa;
    // A quad over the whole view (a hair larger, so no edge shows): the picture centred
    // across it and at its top, so on a tall screen the title stays at the top and the road
    // runs on to the bottom.
    const float qw = 2 * halfW * 1.02f, qh = 2 * halfH * 1.02f;
    q.x = 0;
    q.y = 0;
    node().setPosition(eye.position() + eye.rotation() * q);
    node().setScale({qw * (scale0_.x < 0 ? -1.0f : 1.0f), qh, scale0_.z});
    r->uvRect = ot::Vec4((pw - qw) * 0.5f / pw, (halfH - qh * 0.5f) / ph, qw / pw, qh / ph);
}
