/*
 * Tests whether two hit boxes go deeper into each other than the allowed touch, and cuts the
 * player's sideways move at that limit. stopSideways() moves the car's node to trial places and
 * asks inside() at each, so the player's collider has to follow that node. The node is left at the
 * returned x.
 */
#include "cars/Contato.hpp"

#include "cars/Footprint.hpp"
#include "platform/Physics.hpp"
#include "platform/Scene.hpp"

#include <cmath>

namespace contact {

bool inside(const ot::Collider& a, const ot::Collider& b) {
    if (!a.object || !b.object) return false;
    const ot::Physics::Box ba = ot::Physics::worldBox(a), bb = ot::Physics::worldBox(b);
    const ot::Vec3 d = bb.c - ba.c;
    const float reach = ba.radius + bb.radius;
    if (glm::dot(d, d) > reach * reach) return false;  // far apart: most cars, most frames
    return footprint::overlapBeyond(ba, bb, kTouch);
}

bool near(const ot::Collider& a, const ot::Collider& b, float margin) {
    if (!a.object || !b.object) return false;
    const ot::Physics::Box ba = ot::Physics::worldBox(a), bb = ot::Physics::worldBox(b);
    const ot::Vec3 d = bb.c - ba.c;
    const float reach = ba.radius + bb.radius + margin;
    return glm::dot(d, d) <= reach * reach;
}

float stopSideways(ot::Scene& scene, const ot::Collider& player, ot::Node& car, float xFrom) {
    ot::Vec3 p = car.position();
    for (ot::Collider* c : scene.physics.colliders()) {
        if (c == &player || c->trigger || !c->enabled || !c->object || c->object->removed() ||
            c->object->tag != "Cars" || !c->object->activeInHierarchy())
            continue;
        if (!inside(player, *c)) continue;
        auto isInside = [&](float x) {
            car.setPosition({x, p.y, p.z});
            return inside(player, *c);
        };
        if (isInside(xFrom)) {
            // The trial left the node at xFrom, so its place is restored before the next collider
            // is tested.
            car.setPosition(p);
            continue;  // it came to the car: the opponent's own step holds it
        }
        // The shortened x carries over: later cars are tested against the move as already cut.
        p.x = lastClear(xFrom, p.x, isInside);
        car.setPosition(p);
    }
    return p.x;
}

}  // namespace contact
