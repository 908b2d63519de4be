// The options screen's test track: start-up, speedometer and gear, the curve push only
// while moving, auto curves, the brake, and the background and back button by language.
#include "DriveFixture.hpp"

#include "screens/TelaOptions.hpp"

#include <cmath>

using namespace drive;

TEST_F(Drive, StartUpLaysTheStripAndAFrameLeavesTheCounterAtMinusOne) {
    pista->start();
    EXPECT_EQ(pista->x, 80);
    ASSERT_EQ(pista->line.size(), 80u);
    const ot::Vec3 o = pista->lineIni->position();
    EXPECT_FLOAT_EQ(pista->line[79]->position().z, o.z + 0.16f * 79);
    EXPECT_FLOAT_EQ(pista->line[79]->scale().x, 0.8f - 0.01f * 79);
    EXPECT_FLOAT_EQ(pista->valAcel, 0.001f);
    EXPECT_FLOAT_EQ(pista->valFreio, 0.002f);
    step();
    EXPECT_EQ(pista->x, -1);
    steps(3);
    EXPECT_EQ(pista->x, -1);
}

TEST_F(Drive, TopSpeedShows349KmhAnd217Mph) {
    ot::test::press(*e, ot::Key::W);
    traffic->object().setActive(false);  // no opponents to run into
    steps(900);
    EXPECT_GT(pista->Velo, 0.785f);
    EXPECT_EQ(pista->Kmh, 349);
    EXPECT_EQ(pista->numKmh, "349");
    EXPECT_EQ(speedDigits(), "opt_dig_3 opt_dig_4 opt_dig_9");
    EXPECT_EQ(textureOf(pista->simbKm), "unit_kmh");
    EXPECT_EQ(pista->marcha, 7);
    EXPECT_EQ(textureOf(pista->digMarcha), "opt_dig_7");

    TelaOptions::Kmh = false;
    TelaOptions::Mph = true;
    step();
    EXPECT_EQ(pista->Kmh, 217);
    EXPECT_EQ(speedDigits(), "opt_dig_2 opt_dig_1 opt_dig_7");
    EXPECT_EQ(textureOf(pista->simbKm), "unit_mph");
}

TEST_F(Drive, ShortAndNegativeSpeedsKeepTheUnusedDigitsAtZero) {
    traffic->object().setActive(false);
    struct Case {
        float velo;
        int shown;
        const char* digits;
    } cases[] = {
        {0.0f, 0, "opt_dig_0 opt_dig_0 opt_dig_0"},
        {5 / 444.5f, 5, "opt_dig_0 opt_dig_0 opt_dig_5"},
        {120 / 444.5f, 120, "opt_dig_1 opt_dig_2 opt_dig_0"},
        // "-12": the sign reads as 0 on the hundreds, then the tens are reset for a value of 9 or less.
        {-12 / 444.5f, -12, "opt_dig_0 opt_dig_0 opt_dig_2"},
    };
    for (const Case& c : cases) {
        // Old digits on every node first, so a node that is not rewritten shows up.
        step();
        pista->Velo = 0.7f;
        step();
        pista->Velo = c.velo;
        step();
        EXPECT_EQ(pista->Kmh, c.shown) << c.velo;
        EXPECT_EQ(speedDigits(), c.digits) << c.velo;
    }
    EXPECT_EQ(pista->marcha, 10);
    EXPECT_EQ(textureOf(pista->digMarcha), "opt_dig_10");
}

TEST_F(Drive, BrakeHeldAtRestCreepsBackwardsAndStops) {
    ot::test::press(*e, ot::Key::S);
    steps(10);
    EXPECT_LT(pista->Velo, -0.02f);
    EXPECT_GE(pista->Velo, -0.03f);
    EXPECT_EQ(pista->marcha, 10);
    const float v = pista->Velo;
    steps(5);
    EXPECT_EQ(pista->Velo, v);
    EXPECT_LT(pista->Kmh, 0);
}

TEST_F(Drive, OneBrakeStepRemovesTheSpeedTermLessThanAHundredthAndKeepsTheCurve) {
    step();
    pista->Velo = 0.5f;
    step();  // the speed term for 0.5
    pista->posC = 2;
    const float seno = pista->Seno;
    pista->Freia();
    EXPECT_FLOAT_EQ(pista->Velo, 0.5f - (0.01f - seno));
    EXPECT_EQ(pista->posC, 2);
}

TEST_F(Drive, AtAlmostNoSpeedACurveBendsTheRoadButLeavesTheCarWhereItIs) {
    step();
    pista->posC = 2;
    pista->Velo = 0.00019f;
    const float x0 = car->car->node.position().x;
    steps(5);
    EXPECT_FLOAT_EQ(car->car->node.position().x, x0);
    EXPECT_FLOAT_EQ(pista->line[79]->position().x, TrackCore::kCurvas[79].y);
    EXPECT_GT(pista->inercia, 0.0f);

    // From 0.0002 on the car is pushed to the outside of the bend.
    pista->Velo = 0.0002f;
    step();
    EXPECT_GT(car->car->node.position().x, x0);
}

TEST_F(Drive, AutoCurvesStepEveryThreeSecondsOfDrivingAndHaltWhenSlow) {
    traffic->object().setActive(false);
    step();
    pista->selCurvas = true;
    pista->Velo = 0.28f;
    const float dt = 0.5f;
    std::vector<int> levels;
    for (int i = 0; i < 6 * 14; ++i) {
        step(dt);
        if (i % 6 == 5) levels.push_back(pista->posC);
    }
    EXPECT_EQ(levels, (std::vector<int>{-1, -2, -3, -2, -1, 0, 1, 2, 3, 2, 1, 0, -1, -2}));

    // Below 0.28 the countdown halts where it is and picks up again at speed.
    steps(2, dt);
    const float left = pista->timeCurvas;
    const int level = pista->posC;
    pista->Velo = 0.2799f;
    steps(20, dt);
    EXPECT_EQ(pista->timeCurvas, left);
    EXPECT_EQ(pista->posC, level);
    pista->Velo = 0.3f;
    steps(3, dt);  // 2 s were left at the halt
    EXPECT_EQ(pista->posC, level);
    EXPECT_FLOAT_EQ(pista->timeCurvas, 0.5f);
    steps(1, dt);
    EXPECT_EQ(pista->posC, level - 1);  // still heading down from the last turn at 3
    EXPECT_FLOAT_EQ(pista->timeCurvas, 3);
}

TEST_F(Drive, AutoCurvesFromLevelThreeHeadDown) {
    traffic->object().setActive(false);
    step();
    pista->selCurvas = true;
    pista->posC = 3;
    pista->posDir = true;
    pista->Velo = 0.4f;
    steps(6, 0.5f);
    EXPECT_EQ(pista->posC, 2);
    EXPECT_TRUE(pista->posDir);
}

TEST_F(Drive, BackgroundAndBackButtonFollowTheLanguage) {
    ASSERT_NE(pista->btBack, nullptr);
    ASSERT_NE(pista->btVoltar, nullptr);
    step();
    EXPECT_EQ(textureOf(pista->fundoTela), "bg_options_en");
    EXPECT_TRUE(pista->btBack->object()->activeSelf());
    EXPECT_FALSE(pista->btVoltar->object()->activeSelf());
    GameControles::Ingles = false;
    steps(2);  // the GUI pass takes the language, the next frame step shows it
    EXPECT_EQ(pista->l, 1);
    EXPECT_EQ(textureOf(pista->fundoTela), "bg_options_pt");
    EXPECT_FALSE(pista->btBack->object()->activeSelf());
    EXPECT_TRUE(pista->btVoltar->object()->activeSelf());
}

TEST_F(Drive, EngineSoundFollowsTheSoundVolumeAndTheThrottle) {
    ot::AudioSource* motor = pista->object().audio.get();
    ASSERT_NE(motor, nullptr);
    GameControles::soundVol = 0.25f;
    ot::test::press(*e, ot::Key::W);
    steps(30);
    EXPECT_FLOAT_EQ(motor->volume, 0.25f);
    EXPECT_TRUE(motor->loop);
    EXPECT_LE(motor->pitch, TrackCore::kMaxPitch);
    EXPECT_FLOAT_EQ(pista->soundVol, 0.25f);
}
