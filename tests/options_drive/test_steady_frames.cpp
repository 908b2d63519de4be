// A steady frame of the options screen with the test drive under way allocates nothing:
// this program counts every operator new while a frame runs.
#include "DriveFixture.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> gAllocs{0};
std::atomic<bool> gCounting{false};
}  // namespace

void* operator new(std::size_t n) {
    if (gCounting.load(std::memory_order_relaxed)) gAllocs.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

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
        gAllocs = 0;
        gCounting = true;
        step();
        gCounting = false;
        // A frame that made or removed a copy is not steady (a spawn resets the timer).
        if (e->scene()->structuralChanges() != changes || traffic->timeSpawCar == 0) continue;
        ++steady;
        worst = std::max(worst, gAllocs.load());
    }
    EXPECT_GT(steady, 600);
    EXPECT_EQ(worst, 0);
}
