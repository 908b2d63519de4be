// Neighbouring lanes pass clean, the car's own lane is hit, and so is a car straddling a lane
// line between two cars side by side: the real race scene with its hit boxes (the drawn
// footprints), at the speeds the game is driven at, on the straight and in the sharpest bends
// the road takes either way. A crash begins at most a frame after the bodies are first drawn
// touching, and whatever is hit is never drawn inside the player's car.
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
    int touched = -1, crashed = -1;  // frames of the first drawn touch and of the crash
    // The crash began at most a frame after they were first drawn touching (or before).
    bool promptly() const { return touched < 0 || crashed - touched <= 1; }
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
    auto touching = [&] {
        for (CarOponent* op : ops)
            if (SceneObject* body = op->object().child("Body"); body && body->activeInHierarchy()) {
                const Physics::Box a = footprint::placed(carBody, footprint::localBounds(carBody));
                const Physics::Box b = footprint::placed(*body, footprint::localBounds(*body));
                // Into each other by more than a pixel's worth (0.005).
                if (footprint::overlapBeyond(a, b, 0.005f)) return true;
            }
        return false;
    };
    for (int i = 0; i < 400 && !out.hit; ++i) {
        r.holdCarInLane(carLane);
        // The picture the frame starts from, with the car where the test holds it.
        if (out.touched < 0 && touching()) out.touched = i;
        r.step();
        out.hit = out.hit || r.car->pauseBatida;
        if (out.hit) out.crashed = i;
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
                    // The crash begins in the frame that starts from the first picture of them
                    // touching, or in the next.
                    if (p.hit) {
                        EXPECT_TRUE(p.promptly())
                            << at << " car lane " << carLane << ": touched " << p.touched << ", crashed " << p.crashed;
                    }
                    EXPECT_LT(p.deepest, 0.05f) << at << " car lane " << carLane << " opponent lane " << opLane;
                }
            // On the line between two lanes, two cars side by side in them: one is hit.
            for (int lane = -2; lane <= 1; ++lane) {
                const Pass p = runPast(v, level, static_cast<float>(lane) + 0.5f, {lane, lane + 1});
                EXPECT_TRUE(p.hit) << at << " straddling lanes " << lane << " and " << lane + 1;
                EXPECT_TRUE(p.promptly()) << at << " straddling lanes " << lane << " and " << lane + 1 << ": touched "
                                          << p.touched << ", crashed " << p.crashed;
                EXPECT_LT(p.deepest, 0.05f) << at << " straddling lanes " << lane << " and " << lane + 1;
            }
        }
}
