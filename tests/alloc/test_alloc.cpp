// A steady-state frame allocates nothing on the heap: this program counts every operator new.
#include "support/TestSupport.hpp"

#include "support/AllocCounter.hpp"

#include "autopilot/Autopilot.hpp"
#include "autopilot/Demo.hpp"
#include "cars/CarOponent.hpp"
#include "scenery/CoisasNoCenario.hpp"
#include "platform/gl/GlRenderer.hpp"
#include "platform/gl/Offscreen.hpp"

#include <cstdlib>

using ot::test::allocations;
using ot::test::countingAllocations;

using namespace ot;
using namespace ot::test;

namespace {
// Runs a scene with the given input and checks that every frame with no copy made and no
// object removed allocates nothing.
// With a renderer, every frame is also drawn (offscreen): the renderer's own work counts too
// (the GL driver's C allocations are not operator new and are not counted).
void expectSteadyFramesAllocateNothing(const std::string& sceneName, const std::function<void(Engine&, int)>& drive,
                                       int warmup, int frames, OffscreenRenderer* renderer = nullptr) {
    auto e = makeEngine(3);
    e->setRenderer(renderer);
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
        // A picture shown for the first time is decoded and uploaded: loading, not steady.
        const long uploads = renderer ? renderer->glRenderer()->uploads() : 0;
        Scene* before = e->scene();
        allocations = 0;
        countingAllocations = true;
        step(*e);
        countingAllocations = false;
        if (e->scene() != before) break;  // a scene load is not a steady frame
        if (e->scene()->structuralChanges() != changes) continue;
        if (renderer && renderer->glRenderer()->uploads() != uploads) continue;
        ++steady;
        if (allocations > worst) {
            worst = allocations;
            worstFrame = f;
        }
    }
    EXPECT_GT(steady, frames / 4) << sceneName;
    EXPECT_EQ(worst, 0) << sceneName << ": frame " << worstFrame << " allocated " << worst << " times";
    e->setRenderer(nullptr);
}
}  // namespace

TEST(SteadyFrames, RenderedRaceWithTrafficAndDashboard) {
    setenv("MESA_GL_VERSION_OVERRIDE", "3.3", 1);
    setenv("LP_NUM_THREADS", "2", 0);
    std::string err;
    auto off = createOffscreen(320, 180, err);
    if (!off) GTEST_SKIP() << "no offscreen GL here: " << err;
    expectSteadyFramesAllocateNothing(
        "PlayCarComum",
        [](Engine& e, int f) {
            if (f == 0) press(e, Key::W);
            if (f % 240 == 120) press(e, Key::A);
            if (f % 240 == 150) release(e, Key::A);
        },
        400, 300, off.get());
}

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
    expectSteadyFramesAllocateNothing(
        "PlayCarComum", [](Engine&, int) {}, 600, 1200);
    DemoState::end();
}

namespace {
// An autopilot race with its traffic, counted in every frame, spawns and removals included:
// the opponents, figures and igloos come from the copies the race keeps ready. The driver
// decides before each frame, outside the count (a player's keys cost the game nothing).
struct Counted {
    long worst = 0;
    int worstFrame = -1;
    long spawns = 0;  // copies made and removals done while counting
    int figures = 0;  // figures and igloos seen on the road
};
Counted countEveryFrame(int warmup, int frames, OffscreenRenderer* renderer) {
    Counted out;
    auto e = makeEngine(5);
    e->setRenderer(renderer);
    load(*e, "PlayCarComum");
    autopilot::Autopilot pilot;
    for (int f = 0; f < warmup; ++f) {
        pilot.drive(*e);
        step(*e);
    }
    const long changes = e->scene()->structuralChanges();
    for (int f = warmup; f < warmup + frames; ++f) {
        pilot.drive(*e);
        // A picture shown for the first time is decoded and uploaded: loading, not racing.
        const long uploads = renderer ? renderer->glRenderer()->uploads() : 0;
        allocations = 0;
        countingAllocations = true;
        step(*e);
        countingAllocations = false;
        if (renderer && renderer->glRenderer()->uploads() != uploads) continue;
        if (allocations > out.worst) {
            out.worst = allocations;
            out.worstFrame = f;
        }
        if (f % 30 == 0) out.figures = std::max(out.figures, count<CoisasNoCenario>(*e));
    }
    out.spawns = e->scene()->structuralChanges() - changes;
    e->setRenderer(nullptr);
    return out;
}
}  // namespace

TEST(EveryFrame, AnAutopilotRaceWithTrafficAllocatesNothingSpawnsIncluded) {
    // 70 s: the first phases and the snowy third, where figures and igloos come by.
    const Counted c = countEveryFrame(300, 60 * 70, nullptr);
    EXPECT_GT(c.spawns, 200) << "cars came and went";
    EXPECT_GT(c.figures, 0) << "the snowy phase's figures came by";
    EXPECT_EQ(c.worst, 0) << "frame " << c.worstFrame << " allocated " << c.worst << " times";
}

TEST(EveryFrame, TheSameRaceRenderedAllocatesNothing) {
    setenv("MESA_GL_VERSION_OVERRIDE", "3.3", 1);
    setenv("LP_NUM_THREADS", "2", 0);
    std::string err;
    auto off = createOffscreen(320, 180, err);
    if (!off) GTEST_SKIP() << "no offscreen GL here: " << err;
    const Counted c = countEveryFrame(300, 1500, off.get());
    EXPECT_GT(c.spawns, 50) << "cars came and went";
    EXPECT_EQ(c.worst, 0) << "frame " << c.worstFrame << " allocated " << c.worst << " times";
}
