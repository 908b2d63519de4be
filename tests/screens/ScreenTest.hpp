// Shared helpers of the menu tests: where a world point shows on the screen, and pointer
// moves and clicks through the engine's input model.
#pragma once

#include "support/TestSupport.hpp"

#include <cmath>

namespace screens_test {

// Screen pixel (from the bottom left) of a world point, seen by the scene's main camera.
inline ot::Vec2 screenOf(ot::Engine& e, ot::Vec3 world) {
    ot::Camera* cam = e.scene()->mainCamera();
    const ot::Node& n = cam->object->node;
    const ot::Vec3 local = glm::inverse(n.rotation()) * (world - n.position());
    const float t = std::tan(glm::radians(cam->fov) * 0.5f);
    const ot::Vec2 size = e.screenSize();
    const float nx = local.x / (local.z * t * (size.x / size.y));
    const float ny = local.y / (local.z * t);
    return {(nx + 1) * 0.5f * size.x, (ny + 1) * 0.5f * size.y};
}

inline ot::Vec2 screenOf(ot::Engine& e, const std::string& path) {
    return screenOf(e, ot::test::object(e, path).node.position());
}

// One frame with the pointer at p, the button held or not.
inline void pointerFrame(ot::Engine& e, ot::Vec2 p, bool held) {
    e.input.setPointer(p);
    e.input.setPointerButton(held);
    ot::test::step(e);
}

// Press and release over an object: one frame held, one frame released, once the screen
// takes taps.
inline void click(ot::Engine& e, const std::string& path) {
    ot::test::untilTapsCount(e);
    const ot::Vec2 p = screenOf(e, path);
    pointerFrame(e, p, true);
    pointerFrame(e, p, false);
}

inline std::string textureOf(ot::Engine& e, const std::string& path) {
    auto& o = ot::test::object(e, path);
    return o.renderer && o.renderer->material.texture ? o.renderer->material.texture->name : "";
}

}  // namespace screens_test
