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

    template <class V>
    void fields(V& v) {
        v("isClickInDw", isClickInDw);
        v("inClick", inClick);
    }

    void update() override;

    const ot::Ray& ray() const { return inputRay; }
    const ot::RayHit& hit() const { return inputHit; }

    // The button highlighted from the keyboard or a pad, if any.
    ot::SceneObject* highlighted() const { return highlight_; }

private:
    void keyboard();
    ot::Ray inputRay;
    ot::RayHit inputHit;
    // Menus without a mouse: arrows or the d-pad move a highlight, Enter or pad A clicks it,
    // through the same messages the pointer sends.
    ot::SceneObject* highlight_ = nullptr;
    std::vector<ot::SceneObject*> buttons_;
    ot::Vec2 lastPointer_{-1, -1};
};
