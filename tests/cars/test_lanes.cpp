// Neighbouring lanes pass clean, the car's own lane is hit: the real race scene with its
// collider shapes, at the speeds the game is driven at, on the straight and in the sharpest
// bends the road takes either way.
#include "RaceFixture.hpp"

#include "cars/OpponentCore.hpp"

using namespace ot;
using namespace ot::test;

namespace {
struct Pass {
    bool hit = false;
    bool levelled = false;  // the opponent came level with the car
};

// The car held at the centre of lane `carLane` at the depth it sits at for speed v, the road
// held at curve level `level`, and one opponent in lane `opLane` that starts 3 units ahead
// (or behind, when the car is slower than the traffic) and runs past.
Pass runPast(float v, int level, int carLane, int opLane) {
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
    CarOponent* op = r.opponent(carZ + (ahead ? 3.0f : -3.0f));
    auto holdCar = [&] {
        const int n = oppcore::barUnder(r.pista->line, r.car->node().position().z, 0);
        Vec3 p = r.car->node().position();
        p.x = oppcore::laneX(*r.pista->line[static_cast<size_t>(n)], carLane);
        r.car->node().setPosition(p);
    };
    holdCar();
    r.step();
    op->posCar = opLane;
    for (int i = 0; i < 400 && !out.hit; ++i) {
        holdCar();
        r.step();
        out.hit = out.hit || r.car->pauseBatida;
        bool alive = false;  // a car that left the strip is gone at the end of its frame
        for (CarOponent* o : r.opponents()) alive = alive || o == op;
        if (!alive) break;
        const float dz = op->opCar->position().z - r.car->node().position().z;
        if (ahead ? dz < 0 : dz > 0) out.levelled = true;
    }
    return out;
}
}  // namespace

TEST(Lanes, NeighbouringLanesPassCleanAndTheOwnLaneIsHit) {
    const float speeds[] = {0.1f, 0.4f, 0.6f, 0.78f};
    // The straight, and the sharpest bend each way (3 and -4): they give the largest yaws and
    // the steepest road beside the car, so the milder levels lie between.
    const int levels[] = {0, 3, -4};
    for (float v : speeds)
        for (int level : levels)
            for (int carLane = -2; carLane <= 2; ++carLane)
                for (int opLane = carLane - 1; opLane <= carLane + 1; ++opLane) {
                    if (opLane < -2 || opLane > 2) continue;
                    const Pass p = runPast(v, level, carLane, opLane);
                    const bool own = opLane == carLane;
                    EXPECT_TRUE(p.levelled || p.hit) << "the opponent never came by";
                    EXPECT_EQ(p.hit, own) << "speed " << v << " level " << level << " car lane " << carLane
                                          << " opponent lane " << opLane;
                }
}
