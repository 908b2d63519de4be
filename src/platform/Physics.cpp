/*
 * Places box colliders in the world as oriented boxes, finds which of them overlap, and tells the
 * components of both objects. A step gathers the usable colliders with their boxes, tests them
 * pair by pair into next_, compares that sorted list with the last step's pairs_ to choose between
 * stay, enter and exit, then swaps the two lists. Ray casts use the same placed boxes but do not
 * read the step's lists.
 */
#include "Physics.hpp"

#include "Component.hpp"
#include "Scene.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace ot {

using Box = Physics::Box;

Box Physics::placedBox(const Mat4& m, Vec3 min, Vec3 max) {
    Box b;
    b.c = Vec3(m * Vec4((min + max) * 0.5f, 1));
    for (int i = 0; i < 3; ++i) {
        // Column i of the matrix is where the box's own axis i points, and its length is the scale
        // along it: a side of 2 under a scale of 3 gives a half extent of 3. An axis scaled to
        // zero keeps its default direction, as it has no length to divide by.
        const Vec3 a(m[i]);
        const float len = glm::length(a);
        if (len > 0) b.axis[i] = a / len;
        b.half[i] = std::fabs(max[i] - min[i]) * 0.5f * len;
    }
    b.radius = glm::length(b.half);
    return b;
}

namespace {
// Compares bytes, so a NaN equals itself and the kept box stays usable; 0 and -0 differ, which
// costs only a fresh placing.
template <class T> bool sameBits(const T& a, const T& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}  // namespace

Box Physics::worldBox(const Collider& col) {
    const Node& node = col.object->node;
    // Asking for the stamp brings the world matrix up to date first, so an equal stamp means the
    // kept box still fits the node.
    const unsigned stamp = node.worldStamp();
    Collider::KeptBox& k = col.kept;
    if (k.valid && k.stamp == stamp && sameBits(k.center, col.center) && sameBits(k.size, col.size) &&
        sameBits(k.rotation, col.rotation))
        return k.box;
    const Vec3 h = col.size * 0.5f;
    const Mat4& m = node.worldMatrix();
    // The collider's rotation is applied before the node's matrix and turns the centre offset too,
    // not just the box about its centre.
    k.box = col.rotation == Quat(1, 0, 0, 0) ? placedBox(m, col.center - h, col.center + h)
                                             : placedBox(m * glm::mat4_cast(col.rotation), col.center - h, col.center + h);
    k.valid = true;
    k.stamp = stamp;
    k.center = col.center;
    k.size = col.size;
    k.rotation = col.rotation;
    return k.box;
}

bool Physics::boxesOverlap(const Box& a, const Box& b) {
    // Covers rounding when two edges are nearly parallel: their cross product is then almost zero,
    // and without this margin noise could pass for a gap.
    constexpr float eps = 1e-6f;
    float r[3][3], absR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r[i][j] = glm::dot(a.axis[i], b.axis[j]);
            absR[i][j] = std::fabs(r[i][j]) + eps;
        }
    const Vec3 d = b.c - a.c;
    const float t[3] = {glm::dot(d, a.axis[0]), glm::dot(d, a.axis[1]), glm::dot(d, a.axis[2])};
    for (int i = 0; i < 3; ++i) {
        const float rb = b.half[0] * absR[i][0] + b.half[1] * absR[i][1] + b.half[2] * absR[i][2];
        if (std::fabs(t[i]) > a.half[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = a.half[0] * absR[0][j] + a.half[1] * absR[1][j] + a.half[2] * absR[2][j];
        const float tj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::fabs(tj) > ra + b.half[j]) return false;
    }
    // Last, the nine axes square to one edge of each box, for boxes that pass edge to edge with no
    // face axis between them. They are not normalised, as both sides of the comparison scale
    // alike.
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float ra = a.half[i1] * absR[i2][j] + a.half[i2] * absR[i1][j];
            const float rb = b.half[j1] * absR[i][j2] + b.half[j2] * absR[i][j1];
            const float tt = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            if (std::fabs(tt) > ra + rb) return false;
        }
    }
    return true;
}

namespace {

bool usable(const SceneObject& o) { return o.collider && o.collider->enabled && !o.removed() && o.activeInHierarchy(); }

template <class F> void tellComponents(SceneObject& self, SceneObject& other, F f) {
    // Index loop: a handler may add components.
    for (size_t i = 0; i < self.components.size(); ++i) f(*self.components[i], other);
}

}  // namespace

bool Physics::overlap(const Collider& a, const Collider& b) {
    if (!a.object || !b.object) return false;
    return boxesOverlap(worldBox(a), worldBox(b));
}

bool Physics::rayBox(const Ray& ray, const Collider& c, float& distance) {
    if (!c.object) return false;
    const Box b = worldBox(c);
    const Vec3 d = ray.origin - b.c;
    float tmin = -std::numeric_limits<float>::infinity();
    float tmax = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 3; ++i) {
        const float e = glm::dot(b.axis[i], d);
        const float f = glm::dot(b.axis[i], ray.direction);
        if (std::fabs(f) < 1e-9f) {
            if (std::fabs(e) > b.half[i]) return false;
            continue;
        }
        // Where the ray crosses the two faces across axis i. From 5 in front of a box of half
        // extent 1, straight at it, e is -5 and f is 1, giving 4 and 6. The ray is inside only
        // where the spans of all three axes meet.
        float t1 = (-b.half[i] - e) / f;
        float t2 = (b.half[i] - e) / f;
        if (t1 > t2) std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    // A ray that starts inside a box does not hit it (it only hits surfaces it enters).
    if (tmin < 0) return false;
    distance = tmin;
    return true;
}

void Physics::step(Scene& scene) {
    findContacts(scene);
    tellContacts();
    pairs_.swap(next_);
}

void Physics::findContacts(Scene& scene) {
    // Room for a race's worth of colliders, so copies arriving later allocate nothing.
    if (colliders_.capacity() < 256) {
        colliders_.reserve(256);
        boxes_.reserve(256);
        pairs_.reserve(256);
        next_.reserve(256);
    }
    colliders_.clear();
    boxes_.clear();
    for (SceneObject* o : scene.withColliders())
        if (usable(*o)) {
            colliders_.push_back(o->collider.get());
            boxes_.push_back(worldBox(*o->collider));
        }

    next_.clear();
    const size_t n = colliders_.size();
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j) {
            Collider* a = colliders_[i];
            Collider* b = colliders_[j];
            if (a->object == b->object) continue;
            // Boxes whose round spheres are apart (with room for the exact test's tolerance)
            // cannot touch: most pairs end here.
            const Box& ba = boxes_[i];
            const Box& bb = boxes_[j];
            const float reach = (ba.radius + bb.radius) * 1.001f + 1e-4f;
            const Vec3 d = bb.c - ba.c;
            if (glm::dot(d, d) > reach * reach) continue;
            if (!boxesOverlap(ba, bb)) continue;
            // Smaller id first, so a pair has the same key whichever collider came first and can
            // be found again in the next step's list.
            std::uint64_t ia = a->object->id(), ib = b->object->id();
            if (ia > ib) std::swap(ia, ib);
            next_.push_back(Pair{ia, ib, a->trigger || b->trigger});
        }
    std::sort(next_.begin(), next_.end(), Pair::before);
    next_.erase(std::unique(next_.begin(), next_.end()), next_.end());
}

void Physics::tellContacts() {
    // Looks only among this step's colliders, so when one object of an ended contact has been
    // disabled, deactivated or removed, neither side gets an exit call.
    auto byId = [&](std::uint64_t id) -> SceneObject* {
        for (Collider* c : colliders_)
            if (c->object->id() == id) return c->object;
        return nullptr;
    };
    // The trigger flag is part of the key: a pair that turns from solid to trigger or back counts
    // as a new contact.
    auto wasTouching = [&](const Pair& p) { return std::binary_search(pairs_.begin(), pairs_.end(), p, Pair::before); };
    auto isTouching = [&](const Pair& p) { return std::binary_search(next_.begin(), next_.end(), p, Pair::before); };

    // Stay for every trigger contact, enter for solid contacts new since the last step.
    for (const Pair& p : next_) {
        SceneObject* a = byId(p.a);
        SceneObject* b = byId(p.b);
        if (!a || !b) continue;
        if (p.trigger) {
            tellComponents(*a, *b, [](Component& c, SceneObject& o) { c.onTriggerStay(o); });
            tellComponents(*b, *a, [](Component& c, SceneObject& o) { c.onTriggerStay(o); });
        } else if (!wasTouching(p)) {
            tellComponents(*a, *b, [](Component& c, SceneObject& o) { c.onCollisionEnter(o); });
            tellComponents(*b, *a, [](Component& c, SceneObject& o) { c.onCollisionEnter(o); });
        }
    }
    // Exit for trigger contacts that ended while both objects are still in play.
    for (const Pair& p : pairs_) {
        if (!p.trigger || isTouching(p)) continue;
        SceneObject* a = byId(p.a);
        SceneObject* b = byId(p.b);
        if (!a || !b) continue;
        tellComponents(*a, *b, [](Component& c, SceneObject& o) { c.onTriggerExit(o); });
        tellComponents(*b, *a, [](Component& c, SceneObject& o) { c.onTriggerExit(o); });
    }
}

bool Physics::raycast(Scene& scene, const Ray& ray, float maxDistance, RayHit& hit) const {
    bool any = false;
    float best = maxDistance;
    for (SceneObject* o : scene.withColliders()) {
        if (!usable(*o)) continue;
        float d = 0;
        // A hit at exactly maxDistance counts, and of two equal hits the later in scene order
        // wins. With no hit at all, the caller's RayHit is left as it was.
        if (rayBox(ray, *o->collider, d) && d <= best) {
            best = d;
            hit.object = o;
            hit.collider = o->collider.get();
            hit.distance = d;
            hit.point = ray.origin + ray.direction * d;
            any = true;
        }
    }
    return any;
}

}  // namespace ot
