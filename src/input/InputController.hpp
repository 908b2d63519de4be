// The pointer dispatcher of a menu scene: each frame a ray from the main camera through the
// pointer finds the nearest collider, and a "Button" under it hears that it is hovered, held
// down or clicked.
#pragma once

#include "platform/Component.hpp"
#include "platform/Physics.hpp"

#include <vector>

class InputController : public ot::ComponentT<InputController> {
public:
    static constexpr const char* kType = "InputController";

    // How far the pointer reaches into the scene.
    static constexpr float kReach = 60.0f;

    // Both are only ever true inside the frame step.
    bool isClickInDw = false;
    bool inClick = false;

    template <class V> void fields(V& v) {
        v("isClickInDw", isClickInDw);
        v("inClick", inClick);
    }

    void update() override;

    const ot::Ray& ray() const { return inputRay; }
    const ot::RayHit& hit() const { return inputHit; }

    // The button highlighted from the keyboard or a pad, if any.
    ot::SceneObject* highlighted() const { return highlight_; }
    void setHighlight(ot::SceneObject* button) { highlight_ = button; }
    // The active buttons in reading order (top to bottom, then left to right), as of the
    // last frame step.
    const std::vector<ot::SceneObject*>& buttons() const { return buttons_; }
    // On a screen whose arrows drive a car the arrows and the d-pad leave the highlight
    // alone: the screen moves it itself (Tab, the pad's shoulders).
    bool arrowsMoveHighlight = true;

private:
    void pointer(const ot::Input& in);
    void keyboard();
    void listButtons();
    bool screenSettling();
    ot::Ray inputRay;
    ot::RayHit inputHit;
    // A press belongs to the button it began on: only a release on that same button clicks
    // it. 0: the press began elsewhere (empty space, a GUI control) or there is none.
    std::uint64_t pressOn_ = 0;
    // Menus without a mouse: arrows or the d-pad move a highlight, Enter or pad A clicks it,
    // through the same messages the pointer sends.
    ot::SceneObject* highlight_ = nullptr;
    bool enterArmed_ = false;  // Enter or pad A went down on the highlighted button
    std::vector<ot::SceneObject*> buttons_;
    ot::Vec2 lastScreen_{0, 0};
    int settle_ = 0;  // frames since the screen changed size
};
