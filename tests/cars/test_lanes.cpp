// Neighbouring lanes pass clean, the car's own lane is hit, and so is a car straddling a lane
// line between two cars side by side: the real race scene with its hit boxes (the drawn
// footprints), at the speeds the game is driven at, on the straight and in the sharpest bends
// the road takes either way. Whatever is hit is never drawn inside the player's car.
#include "RaceFixture.hpp"

#include "cars/Footprint.hpp"
#include "cars/OpponentCore.hpp"

#include <initializer_list>

using namespace ot;
using namespace ot::test;

namespace {
struct Pass {
    bool hit = false;
    bool levelled = false;  // the opponents came level with the car
    float deepest = 0;  // the most the drawn bodies went into each other, across or along
};

// How far two drawn footprints go into each other (0 when apart).
float depthInside(const SceneObject& a, const SceneObject& b) {
    const Physics::Box pa = footprint::placed(a, footprint::localBounds(a));
    const Physics::Box pb = footprint::placed(b, footprint::localBounds(b));
    if (!footprint::overlapBeyond(pa, pb, 0)) return 0;
    float lo = 0, hi = 2;
    for (int i = 0; i < 24; ++i) {
        const float mid = 0.5f * (lo + hi);
        (footprint::overlapBeyond(pa, pb, mid) ? lo : hi) = mid;
    }
    return lo;
}

// The car held at `carLane` (a lane, or halfway between two) at the depth it sits at for speed
// v, the road held at curve level `level`, and opponents side by side in `opLanes` that start
// 3 units ahead (or behind, when the car is slower than the traffic) and run past.
Pass runPast(float v, int level, float carLane, std::initializer_list<int> opLanes) {
    Race r;
    Pass out;
    if (!r.ok()) return out;
    r.step();
    const float traffic = 0.25f;  // day 1's traffic: a slow car is overtaken from behind
    r.stopSpawner(traffic);
    r.pista->Velo = v;
    r.pista->posC = r.pista->p1 = r.pista->pntCurvas = level;
    r.pista->timeRnd = 1e9f;
    r.step();  // the car takes its depth for the speed
    const float carZ = r.car->node().position().z;
    const bool ahead = v > traffic;
    std::vector<CarOponent*> ops;
    for (size_t i = 0; i < opLanes.size(); ++i) ops.push_back(r.opponent(carZ + (ahead ? 3.0f : -3.0f)));
    r.holdCarInLane(carLane);
    r.step();
    size_t k = 0;
    for (int lane : opLanes) ops[k++]->posCar = lane;
    SceneObject& carBody = object(*r.e, "Car/Body");
    for (int i = 0; i < 400 && !out.hit; ++i) {
        r.holdCarInLane(carLane);
        r.step();
        out.hit = out.hit || r.car->pauseBatida;
        bool alive = false;  // a car that left the strip is gone at the end of its frame
        for (CarOponent* o : r.opponents())
            for (CarOponent* mine : ops) alive = alive || o == mine;
        if (!alive) break;
        for (CarOponent* op : ops) {
            const float dz = op->opCar->position().z - r.car->node().position().z;
            if (ahead ? dz < 0 : dz > 0) out.levelled = true;
            if (SceneObject* body = op->object().child("Body"); body && body->activeInHierarchy())
                out.deepest = std::max(out.deepest, depthInside(carBody, *body));
        }
    }
    // The frames of the crash pause: what was hit stays outside.
    for (int i = 0; i < 30 && out.hit; ++i) {
        r.holdCarInLane(carLane);
        r.step();
        for (CarOponent* o : r.opponents())
            if (SceneObject* body = o->object().child("Body"); body && body->activeInHierarchy())
                out.deepest = std::max(out.deepest, depthInside(carBody, *body));
    }
    return out;
}
}  // namespace

TEST(Lanes, NeighboursPassCleanTheOwnLaneAndAStraddlingCarAreHit) {
    const float speeds[] = {0.1f, 0.4f, 0.6f, 0.78f};
    // The straight, and the sharpest bend each way (3 and -4): they give the largest yaws and
    // the steepest road beside the car, so the milder levels lie between.
    const int levels[] = {0, 3, -4};
    for (float v : speeds)
        for (int level : levels) {
            const std::string at = "speed " + std::to_string(v) + " level " + std::to_string(level);
            for (int carLane = -2; carLane <= 2; ++carLane)
                for (int opLane = carLane - 1; opLane <= carLane + 1; ++opLane) {
                    if (opLane < -2 || opLane > 2) continue;
                    const Pass p = runPast(v, level, static_cast<float>(carLane), {opLane});
                    const bool own = opLane == carLane;
                    EXPECT_TRUE(p.levelled || p.hit)
                        << at << " car lane " << carLane << " opponent lane " << opLane << ": it never came by";
                    EXPECT_EQ(p.hit, own) << at << " car lane " << carLane << " opponent lane " << opLane;
                    EXPECT_LT(p.deepest, 0.05f) << at << " car lane " << carLane << " opponent lane " << opLane;
                }
            // On the line between two lanes, two cars side by side in them: one is hit.
            for (int lane = -2; lane <= 1; ++lane) {
                const Pass p = runPast(v, level, static_cast<float>(lane) + 0.5f, {lane, lane + 1});
                EXPECT_TRUE(p.hit) << at << " straddling lanes " << lane << " and " << lane + 1;
                // Held by two cars at once it can show up to 0.07 of a touch (measured: 0.067 at
                // worst, in the sharpest bends).
                EXPECT_LT(p.deepest, 0.08f) << at << " straddling lanes " << lane << " and " << lane + 1;
            }
        }
}
