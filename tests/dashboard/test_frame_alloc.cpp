// The dashboard and the touch arrows run every frame: they must not touch the heap.
#include "HudFixture.hpp"

#include "support/AllocCounter.hpp"

using hud::Race;

TEST(FrameAllocation, DashboardAndTouchStepsAllocateNothing) {
    Race r;
    r.pista->Velo = 0.6f;
    r.pista->cenario = 15;  // warning blink with its beeps
    r.car->nCars = 123;
    r.car->nFase = 42;
    r.painel->dK1 = 5;
    r.painel->dK2 = 9;
    r.painel->dK3 = 9;
    r.painel->dK4 = 9;  // carries ripple through every wheel
    r.e->input.touchEvent(1, ot::TouchPhase::Began, {900, 150});
    r.e->input.touchEvent(2, ot::TouchPhase::Began, {100, 100});
    r.steps(5);
    // A clip reads its header the first time it plays: that is loading, not a frame's work.
    r.painel->beep->probe();
    r.painel->bandeirada->probe();
    long painel = 0, touch = 0, pause = 0;
    ot::test::countingAllocations = true;
    for (int i = 0; i < 300; ++i) {
        long n = ot::test::allocations.load();
        r.painel->update();
        painel += ot::test::allocations.load() - n;
        n = ot::test::allocations.load();
        r.touch->update();
        touch += ot::test::allocations.load() - n;
        n = ot::test::allocations.load();
        r.pause->update();
        pause += ot::test::allocations.load() - n;
        if (i == 150) r.car->nCars = 0;  // the quota met: the flag pause and the waving flag
    }
    ot::test::countingAllocations = false;
    EXPECT_EQ(painel, 0);
    EXPECT_EQ(touch, 0);
    EXPECT_EQ(pause, 0);
    EXPECT_GE(r.painel->dK5, 1) << "the odometer did roll over";
    EXPECT_EQ(GameControles::numBand, 1) << "the flag pause ran";
}
