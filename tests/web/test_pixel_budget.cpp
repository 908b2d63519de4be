// The browser's canvas resolution: a ceiling on dense screens, stepping down when frames
// run late and never below a CSS pixel.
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
