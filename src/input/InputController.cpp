#include "input/InputController.hpp"

#include "platform/Engine.hpp"

#include <algorithm>
#include <cmath>

namespace {
bool isButton(const ot::SceneObject& o) { return o.tag == "Button"; }
// A window that changes size (F11, Alt+Enter) moves the pointer under a resting mouse: for
// these frames that is no hand on the mouse.
constexpr int kSettleFrames = 10;
}  // namespace

void InputController::update() {
    const ot::Input& in = input();
    if (in.pointerHeld()) isClickInDw = true;
    if (in.pointerReleased()) inClick = true;

    // A hand on the mouse, or a finger down, hands the menu back to the pointer.
    const bool settling = screenSettling();
    if (in.pointerPressed() || (in.mouseActive() && !settling)) {
        highlight_ = nullptr;
        enterArmed_ = false;
    }
    pointer(in);

    isClickInDw = false;
    inClick = false;
    keyboard();
}

bool InputController::screenSettling() {
    const ot::Vec2 size = engine().screenSize();
    if (size != lastScreen_) {
        // The screen's first size is no change.
        settle_ = lastScreen_ == ot::Vec2(0, 0) ? kSettleFrames : 0;
        lastScreen_ = size;
    }
    return settle_++ < kSettleFrames;
}

void InputController::pointer(const ot::Input& in) {
    ot::SceneObject* under = nullptr;
    ot::Scene* scene = object().scene();
    // A scene without a main camera has nothing to point at: no messages this frame.
    if (scene && scene->screenRay(in.pointerPosition(), engine().screenSize(), inputRay)) {
        ot::RayHit hit;
        if (scene->physics.raycast(*scene, inputRay, kReach, hit)) {
            inputHit = hit;
            under = hit.object;
        }
    }
    // Where the press began decides what it may click; a press on a GUI control is the GUI's.
    // A press in the screen's first moments is a tap meant for the screen before.
    if (in.pointerPressed())
        pressOn_ = under && isButton(*under) && !gui().pointsAtControl(in.pointerPosition()) && !gui().tapsHeld()
                       ? under->id()
                       : 0;
    if (in.pointerCancelled()) pressOn_ = 0;
    if (under) {
        ot::SceneObject& target = *under;
        // A key highlight lights one button; a resting mouse lights no second one.
        // The tag is read again for each message: a handler may retag its object.
        if (isButton(target) && !highlight_) target.send("OnMouseOver", true);
        const bool own = pressOn_ != 0 && target.id() == pressOn_;
        if (isButton(target) && isClickInDw && own) target.send("IsClickInDw", true);
        if (isButton(target) && inClick && own) target.send("OnClick", true);
    }
    if (!in.pointerHeld()) pressOn_ = 0;
}

void InputController::listButtons() {
    buttons_.clear();
    ot::Scene* scene = object().scene();
    if (!scene) return;
    for (ot::SceneObject* o : scene->objects())
        if (isButton(*o) && o->activeInHierarchy() && !o->removed()) buttons_.push_back(o);
    // Reading order: top to bottom, then left to right.
    std::sort(buttons_.begin(), buttons_.end(), [](const ot::SceneObject* a, const ot::SceneObject* b) {
        const ot::Vec3 pa = a->node.position(), pb = b->node.position();
        if (std::abs(pa.y - pb.y) > 0.05f) return pa.y > pb.y;
        return pa.x < pb.x;
    });
}

void InputController::keyboard() {
    const ot::Input& in = input();
    listButtons();
    auto at = std::find(buttons_.begin(), buttons_.end(), highlight_);
    if (at == buttons_.end()) {
        highlight_ = nullptr;
        enterArmed_ = false;
    }
    bool prev = false, next = false;
    if (arrowsMoveHighlight) {
        prev = in.keyDown(ot::Key::Up) || in.keyDown(ot::Key::Left) || in.physicalDown(ot::Key::PadUp) ||
               in.physicalDown(ot::Key::PadLeft);
        next = in.keyDown(ot::Key::Down) || in.keyDown(ot::Key::Right) || in.physicalDown(ot::Key::PadDown) ||
               in.physicalDown(ot::Key::PadRight);
    }
    const bool enterDown = in.keyDown(ot::Key::Return) || in.physicalDown(ot::Key::PadA);
    if (!highlight_) {
        // The first key only shows where the player is: on the first button, nothing moves.
        if (arrowsMoveHighlight && (prev || next || enterDown) && !buttons_.empty()) highlight_ = buttons_.front();
        return;
    }
    if (prev || next) {
        const long i = at - buttons_.begin(), n = static_cast<long>(buttons_.size());
        highlight_ = buttons_[static_cast<size_t>((i + (next ? 1 : n - 1)) % n)];
        enterArmed_ = false;
    }
    ot::SceneObject& b = *highlight_;
    b.send("OnMouseOver", true);
    // Only a press made here clicks: an Enter still held from the last screen does not.
    if (enterDown) enterArmed_ = true;
    if (!enterArmed_) return;
    if (in.key(ot::Key::Return) || in.physicalKey(ot::Key::PadA)) b.send("IsClickInDw", true);
    if (in.keyUp(ot::Key::Return) || in.physicalUp(ot::Key::PadA)) {
        enterArmed_ = false;
        b.send("OnClick", true);
    }
}

OT_COMPONENT(InputController)
