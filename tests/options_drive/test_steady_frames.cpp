// A steady frame of the options screen with the test drive under way allocates nothing:
// this program counts every operator new while a frame runs.
#include "DriveFixture.hpp"

#include "support/AllocCounter.hpp"

using ot::test::allocations;
using ot::test::countingAllocations;

using namespace drive;

TEST_F(Drive, SteadyFramesOfTheTestDriveAllocateNothing) {
    pista->selCurvas = true;
    ot::test::press(*e, ot::Key::W);
    e->input.touchEvent(1, ot::TouchPhase::Began, {60, 10});  // steering left by touch
    // Past the first test opponent: the engine's collider list grows once for it.
    steps(800);
    int steady = 0;
    long worst = 0;
    for (int f = 0; f < 900; ++f) {
        if (f == 300) ot::test::press(*e, ot::Key::D);
        const long changes = e->scene()->structuralChanges();
        allocations = 0;
        countingAllocations = true;
        step();
        countingAllocations = false;
        // A frame that made or removed a copy is not steady (a spawn resets the timer).
        if (e->scene()->structuralChanges() != changes || traffic->timeSpawCar == 0) continue;
        ++steady;
        worst = std::max(worst, allocations.load());
    }
    EXPECT_GT(steady, 600);
    EXPECT_EQ(worst, 0);
}
