// Throttle, brake, gears, the engine note, the pause and the lost race's way out.
#include "TrackScene.hpp"

#include "platform/SceneObject.hpp"
#include "state/GameControles.hpp"

#include <cmath>
#include <numbers>

using namespace ot;
using namespace ot::test;
using namespace track_test;

namespace {
constexpr float kQuarterPi = std::numbers::pi_v<float> / 4;
AudioSource& motor(Track& t) { return *t.pista->object().audio; }
}  // namespace

TEST(Throttle, FirstFrameAddsValAcelThenTheSpeedTermToo) {
    // In the very first frame the speed term has not been computed yet.
    Track first = loneTrack("", false);
    press(*first.e, Key::W);
    step(*first.e);
    EXPECT_FLOAT_EQ(first.pista->Velo, 0.001f);

    // After one idle frame the speed term at rest is 0.001.
    Track t = loneTrack();
    EXPECT_FLOAT_EQ(t.pista->Seno, 0.001f);
    press(*t.e, Key::W);
    step(*t.e);
    EXPECT_FLOAT_EQ(t.pista->Velo, 0.002f);
    EXPECT_EQ(t.pista->marcha, 1);
}

TEST(Throttle, HeldFromRestClimbsTheGearsAndSettlesJustAboveAQuarterPi) {
    Track t = loneTrack();
    press(*t.e, Key::W);
    std::vector<int> gears;
    float maxPitch = 0;
    int framesToTop = -1;
    for (int f = 1; f <= 1200; ++f) {
        step(*t.e);
        if (gears.empty() || gears.back() != t.pista->marcha) gears.push_back(t.pista->marcha);
        maxPitch = std::max(maxPitch, motor(t).pitch);
        if (framesToTop < 0 && t.pista->Velo > kQuarterPi) framesToTop = f;
        ASSERT_TRUE(motor(t).loop);
    }
    EXPECT_EQ(gears, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_LE(maxPitch, 2.2f);
    EXPECT_GT(maxPitch, 1.2f);  // the throttle steps raise the note above the gear resets
    EXPECT_GT(framesToTop, 400);
    EXPECT_LT(framesToTop, 600);
    EXPECT_GT(t.pista->Velo, kQuarterPi);
    EXPECT_LT(t.pista->Velo, kQuarterPi + 0.0011f);
    EXPECT_LT(t.pista->Seno, 0);
    const float top = t.pista->Velo;
    steps(*t.e, 300);
    EXPECT_EQ(t.pista->Velo, top);  // the throttle adds nothing once the term turns negative
}

TEST(Throttle, PitchStepsByGearAndTheCap) {
    struct {
        int gear;
        float step;
    } cases[] = {
        {0, 0}, {1, 0.020f}, {2, 0.019f}, {3, 0.018f}, {4, 0.017f}, {5, 0.016f}, {6, 0.015f}, {7, 0.014f}, {10, 0},
    };
    for (auto c : cases) {
        TrackCore core;
        AudioSource a;
        core.motor = &a;
        core.marcha = c.gear;
        a.pitch = 1.5f;
        a.loop = false;
        a.enabled = false;
        core.Acelera();
        EXPECT_FLOAT_EQ(a.pitch, 1.5f + c.step) << c.gear;
        EXPECT_TRUE(a.loop && a.enabled);
        a.pitch = 2.195f;
        core.Acelera();
        EXPECT_LE(a.pitch, 2.2f) << c.gear;
    }
}

TEST(Brake, OnTheRoadTakes0_012PerFrameAndLowersTheNoteByTheGearsStep) {
    struct {
        float velo;
        int gear;
        float pitchStep;
    } cases[] = {
        {0.1f, 1, 0.10f},  {0.2f, 2, 0.09f},  {0.35f, 3, 0.08f}, {0.47f, 4, 0.07f},
        {0.58f, 5, 0.06f}, {0.67f, 6, 0.05f}, {0.76f, 7, 0.05f},
    };
    for (auto c : cases) {
        Track t = loneTrack();
        t.pista->Velo = c.velo;
        step(*t.e);  // speed term and gear for this speed
        ASSERT_EQ(t.pista->marcha, c.gear);
        motor(t).pitch = 1.5f;
        press(*t.e, Key::S);
        step(*t.e);
        EXPECT_NEAR(t.pista->Velo, c.velo - 0.012f, 1e-6f) << c.velo;
        EXPECT_NEAR(motor(t).pitch, 1.5f - c.pitchStep, 1e-6f) << c.velo;
        EXPECT_TRUE(motor(t).loop);
    }
}

TEST(Brake, NeverTakesTheNoteBelowTheLowestGearPitch) {
    // One brake step from just above the floor, in every gear: it stops at the floor.
    struct {
        float velo;
        int gear;
    } cases[] = {
        {0.1f, 1}, {0.2f, 2}, {0.35f, 3}, {0.47f, 4}, {0.58f, 5}, {0.67f, 6}, {0.76f, 7},
    };
    for (auto c : cases) {
        Track t = loneTrack();
        t.pista->Velo = c.velo;
        step(*t.e);
        ASSERT_EQ(t.pista->marcha, c.gear);
        motor(t).pitch = TrackCore::kMinPitch + 0.01f;
        t.pista->Freia();
        EXPECT_FLOAT_EQ(motor(t).pitch, TrackCore::kMinPitch) << c.gear;
    }
    // A long brake from top speed through every gear, and on at rest: the note stays audible.
    Track t = loneTrack();
    press(*t.e, Key::W);
    steps(*t.e, 600);
    release(*t.e, Key::W);
    press(*t.e, Key::S);
    float lowest = 10;
    for (int f = 0; f < 200; ++f) {
        step(*t.e);
        t.pista->Freia();  // and a crash pause braking on top of the key
        lowest = std::min(lowest, motor(t).pitch);
    }
    EXPECT_GE(lowest, TrackCore::kMinPitch);
}

TEST(Brake, HeldFromRestCreepsBackwardsAndStops) {
    Track t = loneTrack();
    press(*t.e, Key::S);
    std::vector<float> v;
    for (int f = 0; f < 6; ++f) {
        step(*t.e);
        v.push_back(t.pista->Velo);
    }
    EXPECT_NEAR(v[0], -(0.01f - 0.001f), 1e-6f);
    EXPECT_LT(v[1], v[0]);
    EXPECT_LT(v[2], v[1]);
    EXPECT_GT(v[2], -0.03f);
    EXPECT_LT(v[2], -0.02f);
    EXPECT_EQ(v[5], v[2]);
    EXPECT_EQ(t.pista->marcha, 10);
    EXPECT_FLOAT_EQ(motor(t).pitch, 0.87f);
    // At or below 0 the brake straightens the road; the refresh brings the level back later.
    holdLevel(*t.pista, 2);
    t.pista->Freia();
    EXPECT_EQ(t.pista->posC, 0);
}

TEST(Brake, WithThrottleHeldToo_OnlyTheThrottleActs) {
    Track t = loneTrack();
    press(*t.e, Key::W);
    press(*t.e, Key::S);
    step(*t.e);
    EXPECT_FLOAT_EQ(t.pista->Velo, 0.002f);
}

TEST(Brake, OnTheGrassLeavesTheSpeedToTheGrass) {
    auto e = makeEngine();
    load(*e, "PlayCarComum");
    step(*e);
    auto* pista = find<PistaLines>(*e);
    ASSERT_NE(pista->carro, nullptr);
    pista->Velo = 0.4f;
    pista->marcha = 3;
    pista->Seno = std::cos(0.8f) / 1000;
    pista->carro->grama = true;
    AudioSource& a = *pista->object().audio;
    a.pitch = 1.4f;
    pista->Freia();
    EXPECT_EQ(pista->Velo, 0.4f);
    EXPECT_NEAR(a.pitch, 1.4f - 0.08f, 1e-6f);
    pista->carro->grama = false;
    pista->Freia();
    EXPECT_NEAR(pista->Velo, 0.4f - 0.012f, 1e-6f);
}

TEST(GearLadder, BandsAndTheirPitchResets) {
    constexpr float kKeep = -1;  // pitch left as it was
    struct {
        float velo;
        int before, gear;
        float pitch;
    } cases[] = {
        {0.005f, 0, 1, 0.9f},
        {0.1f, 0, 1, kKeep},
        {0.145f, 1, 2, 0.8f},
        {0.2f, 1, 2, kKeep},
        {0.285f, 2, 3, 0.9f},
        {0.415f, 3, 4, 1.0f},
        {0.525f, 4, 5, 1.1f},
        {0.625f, 5, 6, 1.2f},
        {0.705f, 6, 7, 1.2f},
        {0.75f, 6, 7, kKeep},
        {0.9f, 7, 7, kKeep},
        // On a band boundary the gear stays as it was.
        {0.14f, 1, 1, kKeep},
        {0.28f, 2, 2, kKeep},
        {0.41f, 3, 3, kKeep},
        {0.52f, 5, 5, kKeep},
        {0.62f, 5, 5, kKeep},
        {0.70f, 7, 7, kKeep},
        // Rest and reverse.
        {0.001f, 1, 0, 0.8f},
        {0, 2, 0, 0.8f},
        {-0.01f, 1, 10, 0.87f},
        {-0.025f, 0, 10, 0.87f},
    };
    for (auto c : cases) {
        TrackCore core;
        AudioSource a;
        core.motor = &a;
        a.pitch = 1.7f;
        core.marcha = c.before;
        core.Velo = c.velo;
        core.gearLadder();
        EXPECT_EQ(core.marcha, c.gear) << c.velo;
        EXPECT_FLOAT_EQ(a.pitch, c.pitch == kKeep ? 1.7f : c.pitch) << c.velo;
    }
}

TEST(EngineSound, FollowsTheSoundSettingAlsoWhilePaused) {
    Track t = loneTrack();
    t.pista->Velo = 0.3f;
    step(*t.e);
    GameControles::gamePausado = true;
    GameControles::soundVol = 0.25f;
    press(*t.e, Key::W);
    const float velo = t.pista->Velo, rnd = t.pista->timeRnd;
    const int gear = t.pista->marcha;
    steps(*t.e, 30);
    EXPECT_EQ(t.pista->Velo, velo);
    EXPECT_EQ(t.pista->timeRnd, rnd);
    EXPECT_EQ(t.pista->marcha, gear);
    EXPECT_FLOAT_EQ(motor(t).volume, 0.25f);
    GameControles::gamePausado = false;
    step(*t.e);
    EXPECT_GT(t.pista->Velo, velo);
}

TEST(LostRace, ReachesTheGameOverScreenFiveSecondsAfterTheLossWhateverTheSpeed) {
    struct {
        float velo, dt;
        int frames;
        float veloAfter;
    } cases[] = {
        {0.5f, 1.0f / 60, 300, 0.2f},  // coasts the whole time
        {0.2f, 1.0f / 60, 300, 0.0f},  // rolls to a stop after about 3.3 s
        {0.0f, 1.0f / 60, 300, 0.0f},  // lost at rest
        {-0.025f, 1.0f / 60, 300, -0.025f},  // lost while creeping backwards
        {0.5f, 0.25f, 20, 0.48f},
    };
    for (auto c : cases) {
        auto e = makeEngine();
        load(*e, "PlayCarComum");
        object(*e, "Traffic").setActive(false);  // no crash may brake the coasting car
        step(*e);
        auto* pista = find<PistaLines>(*e);
        ASSERT_NE(pista->carro, nullptr);
        pista->startGame = true;
        pista->cenario = 16;
        pista->timeMudaTempo = 0.001f;
        pista->carro->nCars = 2;
        pista->Velo = c.velo;
        int frame = 0, loadedAt = -1;
        std::string scene;
        e->afterFrame = [&] {
            if (loadedAt < 0 && !e->pendingScene().empty()) {
                loadedAt = frame;
                scene = e->pendingScene();
                e->requestScene("");  // keep the race here so it can be looked at
            }
        };
        for (frame = 1; frame <= c.frames + 30 && loadedAt < 0; ++frame) step(*e, c.dt);
        --frame;
        EXPECT_TRUE(pista->gameOver);
        EXPECT_EQ(scene, "TelaGameOver") << c.velo;
        EXPECT_EQ(loadedAt, c.frames) << c.velo;
        EXPECT_NEAR(pista->Velo, c.veloAfter, 0.0011f) << c.velo;
        EXPECT_FLOAT_EQ(pista->timeGamOver, 5.0f);
    }
}
