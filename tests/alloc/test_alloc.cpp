// A steady-state frame allocates nothing on the heap: this program counts every operator new.
#include "support/TestSupport.hpp"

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
        gAllocs = 0;
        gCounting = true;
        step(*e);
        gCounting = false;
        if (e->scene() != before) break;  // a scene load is not a steady frame
        if (e->scene()->structuralChanges() != changes) continue;
        ++steady;
        if (gAllocs > worst) {
            worst = gAllocs;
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
