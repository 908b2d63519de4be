// The sixteen phases of a race day as the player sees them: the real race scene rendered
// offscreen in each phase. The pictures land in the build folder as one contact sheet,
// phases.png (four rows of four, phase 1 at the top left), and one by one as phaseN.png.
#include "support/TestSupport.hpp"

#include "dashboard/AvisoMeta.hpp"

#include "platform/gl/Offscreen.hpp"
#include "scenery/CenariosProgs.hpp"
#include "scenery/CoisasNaPistaControl.hpp"
#include "scenery/CoisasNoCenario.hpp"
#include "track/PistaLines.hpp"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

using namespace ot;
using namespace ot::test;

namespace {

constexpr int W = 320, H = 180;

using Px = std::array<std::uint8_t, 4>;

int diff(Px a, Px b) { return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]); }

// A snowy stretch with figures and igloos at several depths, as phase 3 shows them.
void scatterSnowScenery(Engine& e, CoisasNaPistaControl& control) {
    const int bars[] = {70, 52, 34, 14};
    for (int i = 0; i < 4; ++i) {
        SceneObject* tmpl = i % 2 ? control.prefIglu : control.prefBoneco;
        auto* c = e.scene()->instantiate(*tmpl)->get<CoisasNoCenario>();
        c->coisasC = &control;
        c->n = bars[i];
    }
}

void clearSnowScenery(Engine& e) {
    e.scene()->visit([&](SceneObject& o) {
        if (o.get<CoisasNoCenario>()) e.scene()->destroy(&o);
    });
}

}  // namespace

TEST(PhaseLook, EverySceneryPhaseShowsItsOwnSkyAndFogOnlyInFourteen) {
    setenv("MESA_GL_VERSION_OVERRIDE", "3.3", 1);
    setenv("LP_NUM_THREADS", "2", 0);
    std::string err;
    auto off = createOffscreen(W, H, err);
    if (!off) GTEST_SKIP() << "no offscreen GL here: " << err;
    auto e = makeEngine(3, W, H);
    AvisoMeta::vista = true;  // the first race's goal card would hide the horizon's middle
    load(*e, "PlayCarComum");
    e->setRenderer(off.get());
    auto* pista = find<PistaLines>(*e);
    auto* scenery = find<CenariosProgs>(*e);
    auto* control = find<CoisasNaPistaControl>(*e);
    ASSERT_TRUE(pista && scenery && control);

    std::vector<std::uint8_t> sheet(static_cast<size_t>(W) * 4 * H * 4 * 4, 0);
    Px sky[17], horizon[17];
    steps(*e, 2);
    for (int phase = 1; phase <= 16; ++phase) {
        pista->cenario = phase;
        pista->timeMudaTempo = 1000;  // hold the phase while the picture is taken
        if (phase == 3) scatterSnowScenery(*e, *control);
        if (phase == 5) clearSnowScenery(*e);  // at rest they would stand there all day
        steps(*e, 60);  // the colours blend into the phase's within a second
        sky[phase] = off->readPixel(W / 2, 2);
        horizon[phase] = off->readPixel(W / 2, H * 36 / 100);
        off->savePng(std::string(OT_BINARY_DIR) + "/phase" + std::to_string(phase) + ".png");
        const int ox = (phase - 1) % 4 * W, oy = (phase - 1) / 4 * H;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const Px p = off->readPixel(x, y);
                const size_t i = ((static_cast<size_t>(oy + y) * W * 4) + ox + x) * 4;
                for (int k = 0; k < 4; ++k) sheet[i + k] = p[k];
            }
    }
    const std::string path = std::string(OT_BINARY_DIR) + "/phases.png";
    EXPECT_TRUE(stbi_write_png(path.c_str(), W * 4, H * 4, 4, sheet.data(), W * 4 * 4)) << path;

    // The sky is the backdrop tinted by the phase's sky colour: where two phases give the
    // sky different colours, the pictures differ there too.
    const Color* skyColour[17] = {nullptr,       &scenery->c1,  &scenery->c4,  &scenery->c4,  &scenery->c4,
                                  &scenery->c4,  &scenery->c4,  &scenery->c4,  &scenery->c4,  &scenery->c12,
                                  &scenery->c13, &scenery->c14, &scenery->c14, &scenery->c11, &scenery->c11,
                                  &scenery->c11, &scenery->c15};
    for (int p = 2; p <= 16; ++p) {
        if (p == 14 || p == 15) continue;  // the fog changes the sky's look there
        if (*skyColour[p] != *skyColour[p - 1])
            EXPECT_GT(diff(sky[p], sky[p - 1]), 12) << "phases " << p - 1 << ", " << p;
        else EXPECT_LE(diff(sky[p], sky[p - 1]), 12) << "phases " << p - 1 << ", " << p;
    }
    // The fog pales the horizon of phase 14 against the night on either side.
    EXPECT_GT(diff(horizon[14], horizon[13]), 30);
    EXPECT_LE(diff(horizon[15], horizon[13]), 12);
}

TEST(PhaseLook, BackdropLooksTheSameOnEitherSideOfItsWrapAndCoversTheView) {
    setenv("MESA_GL_VERSION_OVERRIDE", "3.3", 1);
    setenv("LP_NUM_THREADS", "2", 0);
    std::string err;
    const int WW = H * 12 / 5;  // as wide as a long phone held sideways (2.4:1)
    auto off = createOffscreen(WW, H, err);
    if (!off) GTEST_SKIP() << "no offscreen GL here: " << err;
    auto e = makeEngine(3, WW, H);
    load(*e, "PlayCarComum");
    e->setRenderer(off.get());
    auto* pista = find<PistaLines>(*e);
    ASSERT_TRUE(pista && pista->movFundo && pista->car);
    step(*e);
    e->scene()->clearColor = {1, 0, 1, 1};  // shows wherever nothing is drawn
    const int skyRows = H * 40 / 100;  // above the ground line

    // At rest on a straight the track leaves the backdrop where it is. Just inside both
    // ends of its wrap (61.4 apart, as the jump from -59 to 2.4) it must look the same.
    auto shoot = [&](float backdropX, float carX, std::vector<Px>& out) {
        pista->posC = 0;
        pista->movFundo->setPosition({backdropX, -4, 17.5f});
        pista->car->setPosition({carX, pista->car->position().y, pista->car->position().z});
        step(*e);
        step(*e);  // the camera rig follows the car in the track's step
        out.clear();
        for (int y = 0; y < skyRows; ++y)
            for (int x = 0; x < WW; ++x) out.push_back(off->readPixel(x, y));
    };
    std::vector<Px> a, b;
    for (float carX : {-3.5f, 0.0f, 3.5f}) {
        shoot(-58.95f, carX, a);
        shoot(2.45f, carX, b);
        int differing = 0, gaps = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            if (diff(a[i], b[i]) > 24) ++differing;
            for (const Px& p : {a[i], b[i]})
                if (p[0] > 240 && p[1] < 16 && p[2] > 240) ++gaps;
        }
        // The dashboard and a passing car may differ; the backdrop itself may not.
        EXPECT_LT(differing, static_cast<int>(a.size()) / 50) << "car at " << carX;
        EXPECT_EQ(gaps, 0) << "car at " << carX;
    }
}

// Upright the view looks down nearly under the camera: the road runs on to the bottom edge, in
// the phase's road colour.
TEST(PhaseLook, APortraitScreenIsSkyAboveAndRoadToTheBottomInEveryPhase) {
    setenv("MESA_GL_VERSION_OVERRIDE", "3.3", 1);
    setenv("LP_NUM_THREADS", "2", 0);
    constexpr int PW = 180, PH = 400;  // a 1080 x 2400 phone held upright, scaled down
    std::string err;
    auto off = createOffscreen(PW, PH, err);
    if (!off) GTEST_SKIP() << "no offscreen GL here: " << err;
    auto e = makeEngine(3, PW, PH);
    load(*e, "PlayCarComum");
    e->setRenderer(off.get());
    auto* pista = find<PistaLines>(*e);
    auto* scenery = find<CenariosProgs>(*e);
    ASSERT_TRUE(pista && scenery);
    steps(*e, 2);
    auto px = [](const Color& c) {
        auto b = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
        return Px{b(c.r), b(c.g), b(c.b), 255};
    };
    struct Case {
        int phase;
        const Color *sky, *ground;
    };
    const Case cases[] = {{1, &scenery->c1, &scenery->c2},
                          {9, &scenery->c12, &scenery->c3},
                          {13, &scenery->c11, &scenery->c0},
                          {16, &scenery->c15, &scenery->c0}};
    for (const Case& c : cases) {
        pista->cenario = c.phase;
        pista->timeMudaTempo = 1000;
        steps(*e, 60);  // the colours blend into the phase's within a second
        auto show = [](Px p) { return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]); };
        for (Px top : {off->readPixel(2, 0), off->readPixel(PW / 2, 0)})
            EXPECT_LE(diff(top, px(*c.sky)), 6) << "top, phase " << c.phase << ": " << show(top);
        const Color road = object(*e, "Road/Bar0").renderer->material.color;
        EXPECT_GT(diff(px(road), px(*c.ground)), 12) << "road and ground told apart, phase " << c.phase;
        for (Px bottom : {off->readPixel(PW / 2, PH - 1), off->readPixel(PW / 2, PH * 4 / 5)})
            EXPECT_LE(diff(bottom, px(road)), 6) << "bottom, phase " << c.phase << ": " << show(bottom);
    }
}
