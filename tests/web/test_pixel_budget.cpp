// The browser's canvas resolution: a ceiling on dense screens, stepping down when frames
// run late, never below its floor (a CSS pixel unless set lower), and climbing back after
// long runs of frames on time.
#include "platform/PixelBudget.hpp"

#include <gtest/gtest.h>

#include <cmath>

using ot::PixelBudget;

TEST(PixelBudget, DenseScreensStopAtTheCeilingAndPlainOnesKeepTheirPixels) {
    const struct {
        double ceiling, dpr, want;
    } cases[] = {
        {2, 3, 2},     {2, 2, 2}, {2, 1.5, 1.5}, {2, 1, 1},  {2, 0.75, 0.75},  // a zoomed-out page
        {1.5, 3, 1.5}, {3, 3, 3}, {NAN, 3, 2},   {-1, 3, 2}, {0, 3, 2},  // a bad setting keeps the default
        {2, NAN, 1},   {2, 0, 1},  // a screen that reports nonsense
    };
    for (const auto& c : cases) {
        PixelBudget b(c.ceiling);
        EXPECT_DOUBLE_EQ(b.ratio(c.dpr), c.want) << "ceiling " << c.ceiling << ", dpr " << c.dpr;
    }
}

TEST(PixelBudget, LateFramesLowerTheRatioStepByStepDownToOneCssPixel) {
    PixelBudget b;
    EXPECT_FALSE(b.observe(3, 30));  // one late second may be a scene load
    EXPECT_FALSE(b.observe(3, 60));  // and an on-time one forgives it
    EXPECT_FALSE(b.observe(3, 30));
    EXPECT_DOUBLE_EQ(b.ratio(3), 2);
    EXPECT_TRUE(b.observe(3, 30));
    EXPECT_DOUBLE_EQ(b.ratio(3), 1.6);
    double last = b.ratio(3);
    for (int i = 0; i < 20; ++i) {
        b.observe(3, 20);
        EXPECT_LE(b.ratio(3), last);
        last = b.ratio(3);
    }
    EXPECT_DOUBLE_EQ(b.ratio(3), 1);
    EXPECT_FALSE(b.observe(3, 20));
    EXPECT_FALSE(b.observe(3, 20));  // at the floor nothing changes any more
    for (int i = 0; i < 10; ++i) b.observe(3, 60);
    EXPECT_DOUBLE_EQ(b.ratio(3), 1);  // it does not climb back and start a see-saw
}

TEST(PixelBudget, ASlowDeviceStartsLowAndLateFramesGoOnFromThere) {
    const struct {
        double start, dpr, want;
    } cases[] = {
        {1, 3, 1}, {1.5, 3, 1.5}, {1, 0.75, 0.75},  // never above the screen's own ratio
        {3, 3, 2},  // nor above the ceiling
        {NAN, 3, 2}, {0, 3, 2}, {-2, 3, 2},  // a bad value changes nothing
    };
    for (const auto& c : cases) {
        PixelBudget b;
        b.startAt(c.start);
        EXPECT_DOUBLE_EQ(b.ratio(c.dpr), c.want) << "start " << c.start << ", dpr " << c.dpr;
    }
    PixelBudget b;
    b.startAt(1.5);
    b.observe(3, 30);
    EXPECT_TRUE(b.observe(3, 30));
    EXPECT_DOUBLE_EQ(b.ratio(3), 1.2);
}

TEST(PixelBudget, ASoftwareRendererStartsUnderACssPixelAndClimbsBackOnlyAfterLongRunsOnTime) {
    PixelBudget b(1.0);
    b.setFloor(0.5);
    b.startAt(0.75);
    EXPECT_DOUBLE_EQ(b.ratio(3), 0.75);
    b.observe(3, 30);
    EXPECT_TRUE(b.observe(3, 30));
    EXPECT_DOUBLE_EQ(b.ratio(3), 0.6);
    b.observe(3, 30);
    EXPECT_TRUE(b.observe(3, 30));
    EXPECT_DOUBLE_EQ(b.ratio(3), 0.5);  // 0.48 would be under the floor
    b.observe(3, 30);
    EXPECT_FALSE(b.observe(3, 30));
    // Two steps down: four times the first wait before a step up. A second that is not
    // late but not quite on time (55) starts the run again.
    const int wait = 4 * PixelBudget::riseAfter;
    for (int i = 0; i < wait - 1; ++i) EXPECT_FALSE(b.observe(3, 60));
    EXPECT_FALSE(b.observe(3, 55));
    for (int i = 0; i < wait - 1; ++i) EXPECT_FALSE(b.observe(3, 60));
    EXPECT_TRUE(b.observe(3, 60));
    EXPECT_DOUBLE_EQ(b.ratio(3), 0.625);
    for (int i = 0; i < 10 * wait; ++i) b.observe(3, 60);
    EXPECT_DOUBLE_EQ(b.ratio(3), 1.0);  // up to the ceiling, never over it
    EXPECT_FALSE(b.observe(3, 60));
    // A failed step up waits longer again before the next try.
    b.observe(3, 30);
    EXPECT_TRUE(b.observe(3, 30));
    EXPECT_DOUBLE_EQ(b.ratio(3), 0.8);
    for (int i = 0; i < 2 * wait - 1; ++i) EXPECT_FALSE(b.observe(3, 60));
}

TEST(PixelBudget, ASettingUnderTheFloorWinsAndBadFloorsChangeNothing) {
    const struct {
        double ceiling, floor, dpr, want;
    } cases[] = {
        {0.3, 0.5, 3, 0.3}, {0.5, 0.5, 3, 0.5}, {2, 0.5, 0.4, 0.4},  // the screen's own ratio is less
        {1, NAN, 3, 1},     {1, 0, 3, 1},       {1, 0.1, 3, 1},
    };
    for (const auto& c : cases) {
        PixelBudget b(c.ceiling);
        b.setFloor(c.floor);
        for (int i = 0; i < 20; ++i) b.observe(c.dpr, 10);  // as low as late frames take it
        EXPECT_DOUBLE_EQ(b.ratio(c.dpr), c.want) << "ceiling " << c.ceiling << ", floor " << c.floor;
    }
}
