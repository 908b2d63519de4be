// The footprint of a car as it is drawn: the box round every solid part of its body, and
// where that box stands in the world. The hit boxes are made to match it, and the contact
// checks and the tools that judge them measure with it.
#pragma once

#include "platform/Math.hpp"
#include "platform/Physics.hpp"

namespace ot {
class SceneObject;
class Collider;
}  // namespace ot

namespace footprint {

struct Bounds {
    ot::Vec3 min{0}, max{0};
    bool any = false;
    float width() const { return max.x - min.x; }
    float length() const { return max.z - min.z; }
};

// The box round the drawn parts below `body` (itself included), in the body's own space, as
// they stand now. Transparent parts (glows, light pools) are light, not car, and are left out.
Bounds localBounds(const ot::SceneObject& body);

// That box placed where the body is drawn now.
ot::Physics::Box placed(const ot::SceneObject& body, const Bounds& b);

// Whether two placed boxes overlap by more than `depth` on every side: each is shrunk by half
// of it across the road and along it first.
bool overlapBeyond(const ot::Physics::Box& a, const ot::Physics::Box& b, float depth);

}  // namespace footprint
