// Cars meet where they are drawn and stop there: a car that would be drawn inside another is
// held where their hit boxes (their drawn footprints) just touch. The touch is deep enough for
// the physics step to see, so the crash begins in the next frame, and shallow enough not to
// show.
#pragma once

#include "platform/Math.hpp"
#include "platform/Physics.hpp"

#include <cmath>

namespace ot {
class Collider;
class Node;
class Scene;
}  // namespace ot

namespace contact {

// How far two boxes held at a contact go into each other (across or along).
constexpr float kTouch = 0.01f;

// Whether two colliders, as they stand now, go into each other further than a touch.
bool inside(const ot::Collider& a, const ot::Collider& b);
// Whether two colliders stand within `margin` of the spheres round them (a cheap first look).
bool near(const ot::Collider& a, const ot::Collider& b, float margin);

// An opponent moving in depth: `place(z)` puts its body at depth z (in its lane there) and
// `shove(dx)` moves it dx sideways from there. If its body at `z` is inside the player's box
// but was not at `zFrom`, where it stood, it is put back where the two touch. If it was inside
// already (the player came to it), it is put out the shortest way, along the road or across
// it, on its own side, to where the two touch. Returns the depth the body stands at.
template <class Place, class Shove>
float stopAtContact(const ot::Collider& body, const ot::Collider& player, ot::Vec3 playerAt, float zFrom, float z,
                    Place place, Shove shove);

// The player's car moving sideways from `xFrom` to where its node stands now: stopped where it
// touches the first car tagged "Cars" that it would go into. Returns its x.
float stopSideways(ot::Scene& scene, const ot::Collider& player, ot::Node& car, float xFrom);

// ---- inline ----

// Between a place that is clear (`ok`) and one inside (`in`): the last clear one.
template <class Inside> float lastClear(float ok, float in, Inside isInside) {
    for (int i = 0; i < 14; ++i) {  // to 1/16000 of the move
        const float mid = 0.5f * (ok + in);
        (isInside(mid) ? in : ok) = mid;
    }
    return ok;
}

template <class Place, class Shove>
float stopAtContact(const ot::Collider& body, const ot::Collider& player, ot::Vec3 playerAt, float zFrom, float z,
                    Place place, Shove shove) {
    auto insideAt = [&](float at) {
        place(at);
        return inside(body, player);
    };
    if (!insideAt(z)) return z;
    if (!insideAt(zFrom)) {
        const float at = lastClear(zFrom, z, insideAt);
        place(at);
        if (ot::Physics::overlap(body, player)) return at;
        // Not a touch: it stepped into the car between two tries; out the shortest way below.
    }
    // Out the shortest way: along the road on its side, or across it on its side.
    constexpr float kReach = 2.0f;
    const float alongSide = z >= playerAt.z ? 1.0f : -1.0f;
    const float along = insideAt(z + alongSide * kReach)
                            ? kReach * 2
                            : lastClear(kReach, 0.0f, [&](float d) { return insideAt(z + alongSide * d); });
    place(z);
    const float x0 = ot::Physics::worldBox(body).c.x;
    const float acrossSide = x0 >= playerAt.x ? 1.0f : -1.0f;
    auto insideShoved = [&](float d) {
        place(z);
        shove(acrossSide * d);
        return inside(body, player);
    };
    const float across = insideShoved(kReach) ? kReach * 2 : lastClear(kReach, 0.0f, insideShoved);
    if (along <= across) {
        place(z + alongSide * along);
        return z + alongSide * along;
    }
    place(z);
    if (across < kReach * 2) shove(acrossSide * across);
    return z;
}

}  // namespace contact
