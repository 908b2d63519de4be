// Steady menu frames allocate nothing on the heap, with the pointer hovering and pressing
// buttons. This program counts every operator new.
#include "ScreenTest.hpp"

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

TEST(SteadyFrames, MenuScreensWithThePointerOverTheirButtons) {
    struct Case { const char* scene; const char* button; } cases[] = {
        {"TelaIntro", nullptr},
        {"TelaPlay", "Buttons/BtOptions"},
        {"TelaGameOver", "Buttons/BtMain"},
        {"TelaCreditos", "Buttons/BtBack"},
        {"TesteGUI", nullptr},
    };
    for (auto& c : cases) {
        auto e = makeEngine(3);
        load(*e, c.scene);
        steps(*e, 3);
        const Vec2 on = c.button ? screens_test::screenOf(*e, c.button) : Vec2(640, 360);
        long worst = 0;
        int worstFrame = -1, steady = 0;
        // The first cycle loads the sounds (decoded on first use); the next ones are measured.
        for (int f = 0; f < 300; ++f) {
            // Hover, leave, press and hold; never release, so the screen stays.
            const int phase = f % 60;
            e->input.setPointer(phase < 40 ? on : Vec2(5, 5));
            e->input.setPointerButton(phase >= 20 && phase < 40);
            if (phase == 39) e->input.setPointer(Vec2(5, 5));  // released away from the button
            Scene* before = e->scene();
            const long changes = before->structuralChanges();
            gAllocs = 0;
            gCounting = f >= 60;
            step(*e);
            gCounting = false;
            if (e->scene() != before) break;
            if (f < 60 || e->scene()->structuralChanges() != changes) continue;
            ++steady;
            if (gAllocs > worst) {
                worst = gAllocs;
                worstFrame = f;
            }
        }
        EXPECT_GT(steady, 60) << c.scene;
        EXPECT_EQ(worst, 0) << c.scene << ": frame " << worstFrame << " allocated " << worst << " times";
    }
}
