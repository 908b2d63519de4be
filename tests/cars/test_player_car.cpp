/*
 * Checks the player's car at two levels: the carcore steering functions with tables of values, and
 * the car in the race scene. There a test sets some state and drives one path: held keys over
 * whole frames, a single update() of the car, or a collision or trigger handler called with a
 * made-up object that carries a tag. The track's Velo ties these together, since steering, depth
 * and crash level read it while grass, brakes and the crash pause change it. GameControles and
 * Rumble::enabled hold static state, so what a test switches there outlives its Race.
 */
#include "RaceFixture.hpp"

#include "cars/CarCore.hpp"
#include "state/GameControles.hpp"

#include <string>

using namespace ot;
using namespace ot::test;

namespace {
// A missing source or clip gives an empty name, so the comparison fails with a message instead of
// reading through null.
std::string clipName(AudioSource* a) { return a && a->clip() ? a->clip()->name : ""; }
std::string animName(Animation* a) { return a && a->clip ? a->clip->name : ""; }
}  // namespace

TEST(Steering, ValueBySpeedForBothSides) {
    const float inertia = 0.09f, divisor = 4.5f, before = 0.07f;
    struct Case {
        float v;
        float left;
    } cases[] = {
        {0.25f, -(0.25f + 0.02f)},  // the formula from exactly 0.25 on
        {0.6f, -(0.6f + 0.02f)},   {0.2499f, -0.135f},  {0.005f, -0.135f},  // exactly 0.005 is the fast step
        {0.0049f, -0.045f},        {0.0001f, -0.045f},  // exactly 0.0001 already steers
        {-0.0001f, -0.045f},  // reversing
        {-0.025f, -0.045f},        {0.0f, before},  // standing: the value is kept
        {0.00009f, before},        {-0.00009f, before},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(carcore::steerLeft(c.v, inertia, divisor, before), c.left, 1e-6f) << "v " << c.v;
        // The kept value is not mirrored: at a standstill both sides give back the same 0.07.
        const float right = c.left == before ? before : -c.left;
        EXPECT_NEAR(carcore::steerRight(c.v, inertia, divisor, before), right, 1e-6f) << "v " << c.v;
    }
}

// At 0.1 the fixed step of 0.135 applies, so only the sign tells which key won; with no key held
// the value drops to 0.
TEST(Steering, KeysSetTheValueAndBothKeysSteerLeft) {
    Race r;
    ASSERT_TRUE(r.ok());
    r.step();
    r.pista->Velo = 0.1f;
    press(*r.e, Key::A);
    press(*r.e, Key::D);
    r.step();
    EXPECT_FLOAT_EQ(r.car->desL, -0.135f);
    release(*r.e, Key::A);
    r.step();
    EXPECT_FLOAT_EQ(r.car->desL, 0.135f);
    release(*r.e, Key::D);
    r.step();
    EXPECT_FLOAT_EQ(r.car->desL, 0.0f);
}

TEST(Steering, AtRestTheHeldValueKeepsMovingTheCar) {
    // A car stopped while steering keeps its sideways step as long as the key is held.
    Race r;
    ASSERT_TRUE(r.ok());
    r.step();
    r.pista->Velo = 0.1f;
    press(*r.e, Key::A);
    r.step();
    r.pista->Velo = 0;
    r.step();
    // At speed 0 the steering keeps the -0.135 from the frame before, and the position step goes
    // on using it.
    EXPECT_FLOAT_EQ(r.car->desL, -0.135f);
    const float x0 = r.car->car->node.position().x;
    r.step();
    EXPECT_NEAR(r.car->car->node.position().x, x0 - 0.135f / GameControles::desFator, 1e-5f);
    release(*r.e, Key::A);
    r.step();
    EXPECT_FLOAT_EQ(r.car->desL, 0.0f);
}

// The speed term is cos(2v) / 1000 * -500: -0.5 at rest, where the cosine is 1, and about -0.27 at
// 0.5. From a carPZ of -3.2 the car thus stands at -3.7 and moves to about -3.47.
TEST(Position, DepthAtRestIsHalfAUnitNearerAndFollowsTheSpeedTerm) {
    Race r;
    ASSERT_TRUE(r.ok());
    r.step(2);
    const float rest = r.car->carPZ;
    EXPECT_NEAR(r.car->car->node.position().z, rest - 0.5f, 1e-5f);
    r.pista->Velo = 0.5f;
    r.step();
    const float seno = std::cos(2 * 0.5f) / 1000;
    EXPECT_NEAR(r.car->car->node.position().z, rest + seno * -500, 1e-4f);
}

// The clamp acts on the place the car has before the step, then the step is added. So carPX stays
// within 3.5 either way, but the node may sit one step of desL / desFator outside until the next
// frame clamps it.
TEST(Position, ClampAtTheEdgesAndOneStepBeyond) {
    struct Case {
        float x;
        float desL;
        float carPX;
    } cases[] = {
        {3.5f, 0.135f, 3.5f},  // exactly at the edge: clamped, then one step beyond
        {3.6f, 0.135f, 3.5f}, {3.49f, 0.0f, 3.49f},     {-3.5f, -0.135f, -3.5f},
        {-3.7f, 0.0f, -3.5f}, {-3.49f, 0.045f, -3.49f},
    };
    for (const Case& c : cases) {
        Race r;
        ASSERT_TRUE(r.ok());
        r.step();
        Node& n = r.car->car->node;
        n.setPosition({c.x, n.position().y, n.position().z});
        r.car->desL = c.desL;
        r.car->update();  // one position step on the straight
        EXPECT_FLOAT_EQ(r.car->carPX, c.carPX) << c.x;
        EXPECT_NEAR(n.position().x, c.carPX + c.desL / GameControles::desFator, 1e-6f) << c.x;
    }
}

TEST(Position, SteeringIntoTheEdgeIsPulledBackEveryFrame) {
    Race r;
    ASSERT_TRUE(r.ok());
    r.step();
    r.pista->Velo = 0.1f;
    press(*r.e, Key::D);
    for (int i = 0; i < 200; ++i) {
        r.step();
        ASSERT_LE(r.car->carPX, 3.5f);
        ASSERT_LE(r.car->car->node.position().x, 3.5f + 0.135f / GameControles::desFator + 1e-5f);
    }
    // Without this the loop would also pass for a car that never reached the edge.
    EXPECT_FLOAT_EQ(r.car->carPX, 3.5f);
}

TEST(Position, BrakeWhileRollingPlaysTheSqueakAndTheLightJolt) {
    Race r;
    ASSERT_TRUE(r.ok());
    r.step();
    AudioSource* a = r.car->object().audio.get();
    r.pista->Velo = 0.3f;
    press(*r.e, Key::S);
    r.step();
    EXPECT_EQ(clipName(a), "brake");
    EXPECT_EQ(animName(r.car->aniCarBatida), "jolt_light");
    const int plays = a->plays;
    r.step();
    EXPECT_EQ(a->plays, plays + 1);  // again in every braking frame
    r.pista->Velo = 0;
    const int stopped = a->plays;
    r.step(3);
    EXPECT_EQ(a->plays, stopped);  // nothing at a standstill or reversing
}

// The handler takes speed off while there is some, which may carry it below 0: 0.002 becomes
// -0.005. The next call finds it no longer positive and sets exactly 0, so the grass stops the
// car.
TEST(Grass, SlowsTheCarThenStopsIt) {
    Race r;
    ASSERT_TRUE(r.ok());
    r.step();
    SceneObject limite("edge");
    limite.tag = "Limite";
    r.pista->Velo = 0.002f;
    r.car->onTriggerStay(limite);
    EXPECT_TRUE(r.car->grama);
    EXPECT_NEAR(r.pista->Velo, -0.005f, 1e-7f);
    EXPECT_EQ(clipName(r.car->object().audio.get()), "grass");
    EXPECT_EQ(animName(r.car->aniCarBatida), "jolt_light");
    r.car->onTriggerStay(limite);
    EXPECT_EQ(r.pista->Velo, 0.0f);
    r.car->onTriggerExit(limite);
    EXPECT_FALSE(r.car->grama);

    SceneObject other("other");
    other.tag = "Cars";
    r.pista->Velo = 0.3f;
    r.car->onTriggerStay(other);
    EXPECT_FALSE(r.car->grama);
    EXPECT_FLOAT_EQ(r.pista->Velo, 0.3f);
}

// On the straight the grass begins somewhere between 2.4 and 3.5. At level 4 the bend moves it, so
// x 2.0 is already grass while -3.5 on the other side is not; level -4 is the mirror image.
TEST(Grass, TheVolumesBesideTheRoadAreReachedWhenTheCarLeavesIt) {
    struct Case {
        int level;
        float x;
        bool grass;
    } cases[] = {
        {0, 0, false},
        {0, 2.4f, false},
        {0, -2.4f, false},
        {0, 3.5f, true},
        {0, -3.5f, true},
        // The road near the car bends towards -x at positive levels: the grass follows it.
        {4, 2.0f, true},
        {4, -3.5f, false},
        {-4, -2.0f, true},
        {-4, 3.5f, false},
    };
    for (const Case& c : cases) {
        Race r;
        ASSERT_TRUE(r.ok());
        r.pista->posC = c.level;  // the road starts bent and stays so at rest
        r.step();
        r.pista->p1 = r.pista->pntCurvas = c.level;
        Node& n = r.car->car->node;
        n.setPosition({c.x, n.position().y, n.position().z});
        r.step(2);  // contacts come from the previous frame's placement
        EXPECT_EQ(r.car->grama, c.grass) << "level " << c.level << " x " << c.x;
    }
}

// Both limits are strict: exactly 0.43 is still medium and exactly 0.28 still light, and standing
// or reversing counts as light. No step follows the handler, so timePause is read before any
// countdown.
TEST(Crash, ThreeLevelsBySpeed) {
    struct Case {
        float v;
        const char* sound;
        const char* jolt;
        float pause;
    } cases[] = {
        {0.7f, "crash_heavy", "jolt_heavy", 2.0f},    {0.4301f, "crash_heavy", "jolt_heavy", 2.0f},
        {0.43f, "crash_medium", "jolt_medium", 1.0f}, {0.2801f, "crash_medium", "jolt_medium", 1.0f},
        {0.28f, "crash_light", "jolt_light", 0.6f},   {0.0f, "crash_light", "jolt_light", 0.6f},
        {-0.02f, "crash_light", "jolt_light", 0.6f},
    };
    for (const Case& c : cases) {
        Race r;
        ASSERT_TRUE(r.ok());
        r.step();
        SceneObject hit("op");
        hit.tag = "Cars";
        r.pista->Velo = c.v;
        r.car->onCollisionEnter(hit);
        EXPECT_TRUE(r.car->colideCar) << c.v;
        EXPECT_TRUE(r.car->pauseBatida) << c.v;
        EXPECT_FLOAT_EQ(r.car->timePause, c.pause) << c.v;
        EXPECT_EQ(clipName(r.car->object().audio.get()), c.sound) << c.v;
        EXPECT_TRUE(r.car->object().audio->isPlaying()) << c.v;
        EXPECT_EQ(animName(r.car->aniCarBatida), c.jolt) << c.v;
        EXPECT_TRUE(r.car->aniCarBatida->isPlaying()) << c.v;
    }
}

// last outlives the three races, so each crash has to be stronger than the one before it, and the
// light one stronger than 0.
TEST(Crash, APadRumblesHarderTheHarderTheCrashUnlessTurnedOff) {
    float last = 0;
    for (float v : {0.1f, 0.35f, 0.6f}) {  // light, medium, heavy
        Race r;
        ASSERT_TRUE(r.ok());
        int played = 0, playedMs = 0;
        r.e->rumble.play = [&](float, int ms) { ++played, playedMs = ms; };
        r.step();
        SceneObject hit("op");
        hit.tag = "Cars";
        r.pista->Velo = v;
        r.car->onCollisionEnter(hit);
        EXPECT_EQ(played, 1) << v;
        EXPECT_GT(r.e->rumble.lastStrength(), last) << v;
        EXPECT_GT(playedMs, 0);
        EXPECT_LE(playedMs, 500);  // short
        last = r.e->rumble.lastStrength();
        Rumble::enabled = false;
        r.car->onCollisionEnter(hit);
        Rumble::enabled = true;
        EXPECT_EQ(played, 1) << "rumble turned off";
    }
}

TEST(Crash, AnOpponentInTheCarsLaneIsHitOnesBesideItAreNot) {
    struct Case {
        int lane;
        bool hit;
    } cases[] = {{0, true}, {1, false}, {-1, false}, {2, false}};
    for (const Case& c : cases) {
        Race r;
        ASSERT_TRUE(r.ok());
        r.step();
        r.stopSpawner(0.3f);
        r.pista->Velo = 0.4f;  // catching up by 0.1 a frame
        CarOponent* op = r.opponent(r.car->node().position().z + 3);
        r.step();
        op->posCar = c.lane;
        bool hit = false;
        // At 0.1 a frame the 3 units are used up after about 30 frames, so 90 leave time to run
        // past in the free lanes.
        for (int i = 0; i < 90 && !hit; ++i) {
            r.step();
            hit = r.car->pauseBatida;
        }
        EXPECT_EQ(hit, c.hit) << "lane " << c.lane;
        // Hit at 0.4: the medium crash, already one frame into its countdown.
        if (c.hit) {
            EXPECT_NEAR(r.car->timePause, 1.0f - 1.0f / 60, 1e-5f);
        }
    }
}

TEST(Crash, OtherTagsChangeNothingAndANewCrashRestartsThePause) {
    Race r;
    ASSERT_TRUE(r.ok());
    r.step();
    SceneObject grass("g"), op("op");
    grass.tag = "Limite";
    op.tag = "Cars";
    r.pista->Velo = 0.5f;
    r.car->onCollisionEnter(grass);
    EXPECT_FALSE(r.car->colideCar);
    EXPECT_FALSE(r.car->pauseBatida);

    r.car->onCollisionEnter(op);
    EXPECT_FLOAT_EQ(r.car->timePause, 2.0f);
    // The opponent that takes the crash would clear this; here it is done by hand.
    r.car->colideCar = false;
    r.step(10);
    EXPECT_TRUE(r.car->pauseBatida);
    // Braked down by now; the second hit takes the level of the speed it happens at.
    r.pista->Velo = 0.1f;
    r.car->onCollisionEnter(op);
    EXPECT_TRUE(r.car->pauseBatida);
    // The new crash replaces the time left, about 1.83 s of the 2, so it can also shorten the
    // pause.
    EXPECT_FLOAT_EQ(r.car->timePause, 0.6f);
    EXPECT_EQ(clipName(r.car->object().audio.get()), "crash_light");
}

// The countdown goes 0.5, 0.25, 0, -0.25. Only the last is below 0 and ends the pause, and ending
// it puts the countdown back to 2.
TEST(CrashPause, EndsInTheFrameTheCountdownTurnsNegative) {
    Race r;
    ASSERT_TRUE(r.ok());
    r.step();
    r.car->pauseBatida = true;
    r.car->timePause = 0.5f;
    const float dt = 0.25f;  // exact in binary: the countdown hits 0 exactly
    r.step(1, dt);
    EXPECT_FLOAT_EQ(r.car->timePause, 0.25f);
    r.step(1, dt);
    EXPECT_EQ(r.car->timePause, 0.0f);
    EXPECT_TRUE(r.car->pauseBatida);  // exactly 0 goes on for one more frame
    r.step(1, dt);
    EXPECT_FALSE(r.car->pauseBatida);
    EXPECT_FLOAT_EQ(r.car->timePause, 2.0f);
}

// At 0.3 this is a medium crash with a pause of 1 s. The 51 frames take 0.85 s, so the car has
// stopped while the pause still runs.
TEST(CrashPause, BrakesKeepsTheSteeringAndStopsAtZero) {
    Race r;
    ASSERT_TRUE(r.ok());
    r.step();
    r.pista->Velo = 0.3f;
    r.car->desL = 0.135f;  // steering when the crash came
    SceneObject op("op");
    op.tag = "Cars";
    r.car->onCollisionEnter(op);
    r.car->colideCar = false;
    press(*r.e, Key::A);  // the keys do not steer during the pause
    const float x0 = r.car->car->node.position().x;
    r.step();
    EXPECT_LT(r.pista->Velo, 0.3f);
    EXPECT_FLOAT_EQ(r.car->desL, 0.135f);
    EXPECT_GT(r.car->car->node.position().x, x0);  // still drifting right
    r.step(50);
    EXPECT_EQ(r.pista->Velo, 0.0f);  // braked to a stop, never backwards
    EXPECT_TRUE(r.car->pauseBatida);
}

TEST(CrashPause, FreezesAndPauses) {
    // The dashboard's freeze stops the position step but not the pause; the game pause
    // stops both.
    Race r;
    ASSERT_TRUE(r.ok());
    r.step();
    r.car->pauseBatida = true;
    r.car->timePause = 1.0f;
    r.painel->pauseBand = true;
    const Vec3 p0 = r.car->car->node.position();
    r.pista->Velo = 0.2f;
    r.car->update();
    EXPECT_LT(r.car->timePause, 1.0f);
    EXPECT_LT(r.pista->Velo, 0.2f);
    EXPECT_EQ(r.car->car->node.position(), p0);

    r.painel->pauseBand = false;
    GameControles::gamePausado = true;
    GameControles::soundVol = 0.3f;
    const float t = r.car->timePause, v = r.pista->Velo;
    r.car->update();
    EXPECT_EQ(r.car->timePause, t);
    EXPECT_EQ(r.pista->Velo, v);
    EXPECT_EQ(r.car->car->node.position(), p0);
    // The volume follows soundVol even while the game pause holds the countdown, the speed and the
    // place.
    EXPECT_FLOAT_EQ(r.car->object().audio->volume, 0.3f);
    GameControles::gamePausado = false;
}

// numBand is set before the first step because that step runs the start, which clears it and fills
// nCars from maxCars.
TEST(RaceStart, QuotaDayAndFlagCountAreSet) {
    Race r;
    ASSERT_TRUE(r.ok());
    GameControles::numBand = 4;  // left over from an earlier race
    EXPECT_EQ(r.car->maxCars, 150);  // the scene gives the first day's quota
    r.step();
    EXPECT_EQ(r.car->nCars, 150);
    EXPECT_EQ(r.car->nFase, 1);
    EXPECT_EQ(GameControles::numBand, 0);
    EXPECT_FLOAT_EQ(r.car->carPZ, -3.2f);
}
