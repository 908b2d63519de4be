// Steady menu frames allocate nothing on the heap, with the pointer hovering and pressing
// buttons. This program counts every operator new.
#include "ScreenTest.hpp"

#include "support/AllocCounter.hpp"

using ot::test::allocations;
using ot::test::countingAllocations;

using namespace ot;
using namespace ot::test;

TEST(SteadyFrames, MenuScreensWithThePointerOverTheirButtons) {
    struct Case {
        const char* scene;
        const char* button;
    } cases[] = {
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
            allocations = 0;
            countingAllocations = f >= 60;
            step(*e);
            countingAllocations = false;
            if (e->scene() != before) break;
            if (f < 60 || e->scene()->structuralChanges() != changes) continue;
            ++steady;
            if (allocations > worst) {
                worst = allocations;
                worstFrame = f;
            }
        }
        EXPECT_GT(steady, 60) << c.scene;
        EXPECT_EQ(worst, 0) << c.scene << ": frame " << worstFrame << " allocated " << worst << " times";
    }
}
