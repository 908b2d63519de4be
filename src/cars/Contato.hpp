// Cars meet where they are drawn and stop there: a car that would be drawn inside another is
// held where their hit boxes (their drawn footprints) just touch. The touch is deep enough for
// the physics step to see, so the crash begins in the next frame, and shallow enough not to
// show.
#pragma once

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

// An opponent moving in depth: `place(z)` puts its body at depth z. If its body at `z` is
// inside the player's box but was not at `zFrom`, where it stood, it is put back where the two
// touch; if it was inside already (the player came to it), it is put out of the player's box
// on its own side, within this frame's move. Returns the depth the body stands at.
template <class Place>
float stopInDepth(const ot::Collider& body, const ot::Collider& player, float playerZ, float zFrom, float z,
                  Place place);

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

template <class Place>
float stopInDepth(const ot::Collider& body, const ot::Collider& player, float playerZ, float zFrom, float z,
                  Place place) {
    auto isInside = [&](float at) {
        place(at);
        return inside(body, player);
    };
    if (!isInside(z)) return z;
    float ok = zFrom;
    if (isInside(zFrom)) {
        // The player moved into it: out on its own side, no further than it moved this frame.
        const float side = z >= playerZ ? 1.0f : -1.0f;
        ok = z + side * (std::fabs(z - zFrom) + 0.05f);
        if (isInside(ok)) {
            place(z);  // side by side: it slides along
            return z;
        }
    }
    const float at = lastClear(ok, z, isInside);
    place(at);
    if (!ot::Physics::overlap(body, player)) {
        // Not a touch: it turned or stepped into the car between two tries (a bar's step).
        // No hold there; the crash comes from the boxes as they are.
        place(z);
        return z;
    }
    return at;
}

}  // namespace contact
