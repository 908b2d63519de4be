// Box colliders: trigger stay/exit and collision enter, and ray casts.
#pragma once

#include "Math.hpp"
#include "PlacedBox.hpp"

#include <cstdint>
#include <utility>
#include <vector>

namespace ot {

class Scene;
class SceneObject;
class Collider;

struct Ray {
    Vec3 origin{0};
    Vec3 direction{0, 0, 1};  // unit length
};

struct RayHit {
    SceneObject* object = nullptr;
    Collider* collider = nullptr;
    float distance = 0;
    Vec3 point{0};
};

class Physics {
public:
    // One physics step over the scene's active colliders: onTriggerStay for each object
    // inside a trigger, onTriggerExit once when it leaves, onCollisionEnter when two solids
    // begin to touch; each call gives the other object.
    void step(Scene& scene);
    // Nearest hit within maxDistance; false when nothing is hit.
    bool raycast(Scene& scene, const Ray& ray, float maxDistance, RayHit& hit) const;
    void reset() { pairs_.clear(); }

    // Overlap of two colliders as oriented boxes in the world.
    static bool overlap(const Collider& a, const Collider& b);
    static bool rayBox(const Ray& ray, const Collider& c, float& distance);

    // A collider placed in the world: centre, unit axes and half extents along them.
    using Box = PlacedBox;
    // The box a collider takes in the world now, and the box from `min` to `max` in the space
    // of a world matrix.
    static Box worldBox(const Collider& c);
    static Box placedBox(const Mat4& world, Vec3 min, Vec3 max);
    // Separating-axis test of two oriented boxes; touching boxes overlap.
    static bool boxesOverlap(const Box& a, const Box& b);
    // The colliders of the last step, in scene order (valid until the frame's removals).
    const std::vector<Collider*>& colliders() const { return colliders_; }

private:
    struct Pair {
        std::uint64_t a, b;
        bool trigger;
        bool operator==(const Pair&) const = default;
        static bool before(const Pair& x, const Pair& y) {
            return x.a != y.a ? x.a < y.a : x.b != y.b ? x.b < y.b : x.trigger < y.trigger;
        }
    };
    // This step's contacts into next_: sorted, each pair once.
    void findContacts(Scene& scene);
    // Stay, enter and exit told to the components, from next_ against the last step's pairs_.
    void tellContacts();
    std::vector<Pair> pairs_, next_;
    std::vector<Collider*> colliders_;
    std::vector<Box> boxes_;  // colliders_' boxes, placed once per step
};

}  // namespace ot
