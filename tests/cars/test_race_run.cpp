/*
 * Plays one minute of the first day with a simple automatic driver and checks the traffic in bulk.
 * Each frame the driver picks a lane from the current opponents and holds a steering key, then the
 * race steps and the test samples spawns, the remaining count and crash pauses. Totals are checked
 * loosely, since they depend on how the run unfolds.
 */
#include "RaceFixture.hpp"

#include <cmath>
#include <set>

using namespace ot;
using namespace ot::test;

namespace {
// A plain driver: full throttle, taking the free lane nearest to it among the cars ahead.
void drive(Race& r) {
    const Vec3 me = r.car->node().position();
    const float road = r.pista->line[13]->position().x;  // road centre at the car's depth
    const float lanes[] = {-2.2f, -1.1f, 0.0f, 1.1f, 2.2f};
    float best = me.x, bestCost = 1e9f;
    for (float lane : lanes) {
        const float x = road + lane;
        float cost = std::fabs(x - me.x) * 0.3f;
        for (CarOponent* op : r.opponents()) {
            const Vec3 p = op->opCar->position();
            const float dz = p.z - me.z;
            if (dz < -1.2f || dz > 5.0f) continue;
            const float dx = std::fabs(p.x - x);
            // A car alongside or slightly behind counts as distance 0, which keeps the divisor at
            // 1 or more. A car 1 unit ahead adds 10 / 2 = 5, while moving 2.2 sideways costs only
            // 0.66, so a free lane beats a blocked one.
            if (dx < 1.2f) cost += 10.0f / (1.0f + std::max(dz, 0.0f));
            // a car between here and there blocks the way across
            if (dz < 1.8f && (p.x - me.x) * (p.x - x) < 0) cost += 8.0f;
        }
        if (cost < bestCost) {
            bestCost = cost;
            best = x;
        }
    }
    // Both keys go up first, or last frame's direction would stay held once the target is within
    // 0.1.
    release(*r.e, Key::A);
    release(*r.e, Key::D);
    if (best < me.x - 0.1f) press(*r.e, Key::A);
    else if (best > me.x + 0.1f) press(*r.e, Key::D);
}
}  // namespace

TEST(RaceRun, SixtySecondsOfThrottleOnDayOneSpawnsPassesAndCounts) {
    Race r(2024);
    ASSERT_TRUE(r.ok());
    press(*r.e, Key::W);
    std::set<std::uint64_t> seen;  // object ids: addresses are reused
    int lowest = r.car->maxCars, drops = 0, crashes = 0, aheadSpawns = 0;
    int last = -1;
    bool wasPaused = false;
    for (int frame = 0; frame < 60 * 60; ++frame) {
        drive(r);
        r.step();
        for (CarOponent* op : r.opponents())
            if (seen.insert(op->object().id()).second && op->posZ > 6.5f) ++aheadSpawns;
        const int n = r.car->nCars;
        ASSERT_GE(n, 0) << "frame " << frame;
        ASSERT_LE(n, r.car->maxCars) << "frame " << frame;
        // Only falls are summed, so cars coming from behind, which raise the count, do not cancel
        // passes from other frames.
        if (last >= 0 && n < last) drops += last - n;
        last = n;
        lowest = std::min(lowest, n);
        if (r.car->pauseBatida && !wasPaused) ++crashes;
        wasPaused = r.car->pauseBatida;
    }
    EXPECT_EQ(r.car->nFase, 1);
    EXPECT_GT(static_cast<int>(seen.size()), 20);
    EXPECT_GT(aheadSpawns, 20);
    EXPECT_GT(drops, 10) << "cars passed and counted off";
    EXPECT_LT(lowest, 150);
    RecordProperty("spawned", static_cast<int>(seen.size()));
    RecordProperty("counted", drops);
    RecordProperty("crashes", crashes);
    std::printf("spawned %zu, counted off %d, crashes %d, cars left %d\n", seen.size(), drops, crashes, r.car->nCars);
}
