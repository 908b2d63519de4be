// A steady-state frame allocates nothing on the heap: this program counts every operator new.
#include "support/TestSupport.hpp"

#include "support/AllocCounter.hpp"

#include "autopilot/Demo.hpp"

using ot::test::allocations;
using ot::test::countingAllocations;

using namespace ot;
using namespace ot::test;

namespace {
// Runs a scene with the given input and checks that every frame with no copy made and no
// object removed allocates nothing.
void expectSteadyFramesAllocateNothing(const std::string& sceneName, const std::function<void(Engine&, int)>& drive,
                                       int warmup, int frames) {
    auto e = makeEngine(3);
    load(*e, sceneName);
    for (int f = 0; f < warmup; ++f) {
        drive(*e, f);
        step(*e);
    }
    int steady = 0;
    long worst = 0;
    int worstFrame = -1;
    for (int f = warmup; f < warmup + frames; ++f) {
        drive(*e, f);
        const long changes = e->scene()->structuralChanges();
        Scene* before = e->scene();
        allocations = 0;
        countingAllocations = true;
        step(*e);
        countingAllocations = false;
        if (e->scene() != before) break;  // a scene load is not a steady frame
        if (e->scene()->structuralChanges() != changes) continue;
        ++steady;
        if (allocations > worst) {
            worst = allocations;
            worstFrame = f;
        }
    }
    EXPECT_GT(steady, frames / 4) << sceneName;
    EXPECT_EQ(worst, 0) << sceneName << ": frame " << worstFrame << " allocated " << worst << " times";
}
}  // namespace

TEST(SteadyFrames, RaceWithHeldThrottleAndTraffic) {
    expectSteadyFramesAllocateNothing(
        "PlayCarComum",
        [](Engine& e, int f) {
            if (f == 0) press(e, Key::W);
            // Weave a little so steering and grass run too.
            if (f % 240 == 120) press(e, Key::A);
            if (f % 240 == 150) release(e, Key::A);
        },
        600, 1200);
}

TEST(SteadyFrames, DemoRaceDrivenByTheAutopilot) {
    // The demo's component drives inside the frame, so its planning is counted too.
    DemoState::begin();
    expectSteadyFramesAllocateNothing("PlayCarComum", [](Engine&, int) {}, 600, 1200);
    DemoState::end();
}
