// Every dashboard panel stands out of the sky of every scenery phase, measured on the
// rendered picture as a player's eye meets it: the panel's outline (its dark edge and its
// light rim) or its body against the sky just around it, by the luminance contrast that web
// accessibility guidelines use, (L1 + 0.05) / (L2 + 0.05), at least 3 to 1. The table it
// prints is the measurement: `test_render --gtest_filter=HudContrast.*`.
#include "support/TestSupport.hpp"

#include "dashboard/AvisoMeta.hpp"
#include "dashboard/ControlsHint.hpp"
#include "platform/GuiFit.hpp"
#include "platform/gl/Offscreen.hpp"
#include "track/PistaLines.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace ot;
using namespace ot::test;

namespace {

double channel(std::uint8_t v) {
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double luminance(const std::array<std::uint8_t, 4>& p) {
    return 0.2126 * channel(p[0]) + 0.7152 * channel(p[1]) + 0.0722 * channel(p[2]);
}
double contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

double quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))];
}

bool inside(const Rect& r, float x, float y, float grow) {
    return x >= r.x - grow && x < r.x + r.w + grow && y >= r.y - grow && y < r.y + r.h + grow;
}

}  // namespace

TEST(HudContrast, EveryPanelStandsOutOfEveryPhasesSky) {
    setenv("MESA_GL_VERSION_OVERRIDE", "3.3", 1);
    setenv("LP_NUM_THREADS", "2", 0);
    const int W = 1280, H = 720;
    std::string err;
    auto off = createOffscreen(W, H, err);
    if (!off) GTEST_SKIP() << "no offscreen GL here: " << err;
    auto e = makeEngine(1, W, H);
    // The first race's goal card and controls hint are told elsewhere: here only the panels.
    AvisoMeta::vista = true;
    ControlsHint::shown = true;
    load(*e, "PlayCarComum");
    auto* pista = find<PistaLines>(*e);
    ASSERT_NE(pista, nullptr);
    const char* panels[] = {"MolduraCars", "faixaFases", "PlacaKmh", "PlacaMarcha", "TempoFundo"};
    std::printf("phase  lowest contrast of a panel's outline or body against the sky (panel)\n");
    for (int phase = 1; phase <= 16; ++phase) {
        pista->cenario = phase;
        pista->timeMudaTempo = 30;
        steps(*e, 90);  // the phase's colours settle
        e->setRenderer(off.get());
        step(*e);
        e->setRenderer(nullptr);
        std::vector<Rect> rects;
        for (const char* p : panels) {
            Rect r{};
            ASSERT_TRUE(
                screenRectOf(*e->scene(), object(*e, std::string("CamMan/Camera/Mostrador/") + p), e->screenSize(), r))
                << p;
            rects.push_back(r);
        }
        double lowest = 1e9;
        std::string lowestPanel;
        for (size_t k = 0; k < rects.size(); ++k) {
            const Rect& r = rects[k];
            // The sky: a ring 3 to 8 pixels out, where no other panel lies.
            std::vector<double> sky, band, body;
            for (int y = static_cast<int>(r.y - 8); y < r.y + r.h + 8; ++y)
                for (int x = static_cast<int>(r.x - 8); x < r.x + r.w + 8; ++x) {
                    if (x < 0 || y < 0 || x >= W || y >= H) continue;
                    const float fx = x + 0.5f, fy = y + 0.5f;
                    if (inside(r, fx, fy, 3)) continue;
                    bool other = false;
                    for (size_t j = 0; j < rects.size(); ++j)
                        if (j != k && inside(rects[j], fx, fy, 3)) other = true;
                    if (!other) sky.push_back(luminance(off->readPixel(x, y)));
                }
            // The outline: a band 1 to 5 pixels in from the long sides, clear of the rounded
            // corners; the body: the middle third.
            const float corner = r.h * 0.3f;
            for (int y = static_cast<int>(r.y); y < r.y + r.h; ++y)
                for (int x = static_cast<int>(r.x + corner); x < r.x + r.w - corner; ++x) {
                    const float fy = y + 0.5f, d = std::min(fy - r.y, r.y + r.h - fy);
                    if (d >= 1 && d <= 5) band.push_back(luminance(off->readPixel(x, y)));
                    if (x > r.x + r.w / 3 && x < r.x + 2 * r.w / 3 && d > r.h / 3)
                        body.push_back(luminance(off->readPixel(x, y)));
                }
            ASSERT_FALSE(sky.empty() || band.empty() || body.empty()) << panels[k];
            const double s = quantile(sky, 0.5);
            const double c = std::max(
                {contrast(quantile(band, 0.1), s), contrast(quantile(band, 0.9), s), contrast(quantile(body, 0.5), s)});
            EXPECT_GE(c, 3.0) << "phase " << phase << ": " << panels[k] << " against the sky";
            if (c < lowest) lowest = c, lowestPanel = panels[k];
        }
        std::printf("%5d  %.2f (%s)\n", phase, lowest, lowestPanel.c_str());
    }
}
