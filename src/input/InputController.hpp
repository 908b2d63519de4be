// The pointer dispatcher of a menu scene: each frame a ray from the main camera through the
// pointer finds the nearest collider, and a "Button" under it hears that it is hovered, held
// down or clicked.
#pragma once

#include "platform/Component.hpp"
#include "platform/Physics.hpp"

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

private:
    ot::Ray inputRay;
    ot::RayHit inputHit;
};
