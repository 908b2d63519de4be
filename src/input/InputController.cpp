#include "input/InputController.hpp"

#include "platform/Engine.hpp"

#include <algorithm>
#include <cmath>

namespace {
bool isButton(const ot::SceneObject& o) { return o.tag == "Button"; }
}  // namespace

void InputController::update() {
    if (input().pointerHeld()) isClickInDw = true;
    if (input().pointerReleased()) inClick = true;

    ot::Scene* scene = object().scene();
    // A scene without a main camera has nothing to point at: no messages this frame.
    if (scene && scene->screenRay(input().pointerPosition(), engine().screenSize(), inputRay)) {
        ot::RayHit hit;
        if (scene->physics.raycast(*scene, inputRay, kReach, hit)) {
            inputHit = hit;
            ot::SceneObject& target = *hit.object;
            // The tag is read again for each message: a handler may retag its object.
            if (isButton(target)) target.send("OnMouseOver", true);
            if (isButton(target) && isClickInDw) target.send("IsClickInDw", true);
            if (isButton(target) && inClick) target.send("OnClick", true);
        }
    }

    isClickInDw = false;
    inClick = false;
    keyboard();
}

void InputController::keyboard() {
    ot::Scene* scene = object().scene();
    if (!scene) return;
    const ot::Input& in = input();
    // Moving the mouse hands the menu back to the pointer.
    if (in.pointerPosition() != lastPointer_) {
        if (lastPointer_.x >= 0) highlight_ = nullptr;
        lastPointer_ = in.pointerPosition();
    }
    buttons_.clear();
    for (ot::SceneObject* o : scene->objects())
        if (isButton(*o) && o->activeInHierarchy() && !o->removed()) buttons_.push_back(o);
    // Reading order: top to bottom, then left to right.
    std::sort(buttons_.begin(), buttons_.end(), [](const ot::SceneObject* a, const ot::SceneObject* b) {
        const ot::Vec3 pa = a->node.position(), pb = b->node.position();
        if (std::abs(pa.y - pb.y) > 0.05f) return pa.y > pb.y;
        return pa.x < pb.x;
    });
    auto at = std::find(buttons_.begin(), buttons_.end(), highlight_);
    if (at == buttons_.end()) highlight_ = nullptr;
    const bool prev = in.keyDown(ot::Key::Up) || in.keyDown(ot::Key::Left) || in.keyDown(ot::Key::PadUp) ||
                      in.keyDown(ot::Key::PadLeft);
    const bool next = in.keyDown(ot::Key::Down) || in.keyDown(ot::Key::Right) || in.keyDown(ot::Key::PadDown) ||
                      in.keyDown(ot::Key::PadRight);
    if ((prev || next) && !buttons_.empty()) {
        if (!highlight_) highlight_ = next ? buttons_.front() : buttons_.back();
        else {
            const long i = at - buttons_.begin(), n = static_cast<long>(buttons_.size());
            highlight_ = buttons_[static_cast<size_t>((i + (next ? 1 : n - 1)) % n)];
        }
    }
    if (!highlight_) return;
    ot::SceneObject& b = *highlight_;
    b.send("OnMouseOver", true);
    if (in.key(ot::Key::Return) || in.physicalKey(ot::Key::PadA)) b.send("IsClickInDw", true);
    if (in.keyUp(ot::Key::Return) || in.keyUp(ot::Key::PadA)) b.send("OnClick", true);
}

OT_COMPONENT(InputController)
