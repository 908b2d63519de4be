#include "input/InputController.hpp"

#include "platform/Engine.hpp"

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
}

OT_COMPONENT(InputController)
