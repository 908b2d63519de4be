// The road refresh: the day's phase clock and its end, random curves and level stepping.
#include "TrackScene.hpp"

#include "platform/SceneObject.hpp"
#include "state/GameControles.hpp"

#include <cmath>
#include <set>

using namespace ot;
using namespace ot::test;
using namespace track_test;

TEST(PhaseClock, StandsStillUntilTheRaceClockStarts) {
    Track t = loneTrack();
    steps(*t.e, 120);
    EXPECT_FLOAT_EQ(t.pista->timeMudaTempo, 17.0f);
    EXPECT_EQ(t.pista->cenario, 1);
    // The curve timers run regardless.
    EXPECT_LT(t.pista->timeRnd, 4.1f);
}

TEST(PhaseClock, SixteenPhasesMakeADayOf236Seconds) {
    Track t = loneTrack();
    t.pista->startGame = true;
    const float dt = 0.25f;  // exact in binary: durations come out as whole frames
    std::vector<float> lasted;
    int last = t.pista->cenario, since = 0;
    bool sawPhaseZero = false;
    for (int f = 1; f <= 1000 && lasted.size() < 16; ++f) {
        step(*t.e, dt);
        if (t.pista->cenario != last) {
            lasted.push_back((f - since) * dt);
            since = f;
            last = t.pista->cenario;
            sawPhaseZero |= last == 0;
        }
    }
    const std::vector<float> want{17, 17, 17, 34, 4, 4, 4, 4, 4, 4, 4, 4, 34, 34, 34, 17};
    EXPECT_EQ(lasted, want);
    float day = 0;
    for (float s : lasted) day += s;
    EXPECT_EQ(day, 236.0f);
    // A won day (no car component here, so nothing is left to pass) shows phase 0 for one
    // frame, then phase 1 again with 17 s.
    EXPECT_TRUE(sawPhaseZero);
    EXPECT_EQ(t.pista->cenario, 0);
    step(*t.e, dt);
    EXPECT_EQ(t.pista->cenario, 1);
    EXPECT_FLOAT_EQ(t.pista->timeMudaTempo, 17.0f);
    EXPECT_FALSE(t.pista->gameOver);
}

namespace {
struct Race {
    std::unique_ptr<Engine> e;
    PistaLines* pista = nullptr;
};

// The real race scene after its first frame, with the day's last phase about to run out.
Race raceAtDayEnd(int carsLeft, int quota) {
    Race r;
    r.e = makeEngine();
    load(*r.e, "PlayCarComum");
    step(*r.e);
    r.pista = find<PistaLines>(*r.e);
    r.pista->startGame = true;
    r.pista->cenario = 16;
    r.pista->timeMudaTempo = 0.001f;
    r.pista->carro->nCars = carsLeft;
    r.pista->carro->maxCars = quota;
    r.pista->carro->nFase = 3;
    r.pista->painel->bandOk = false;
    r.pista->painel->timePause = 0;
    return r;
}
}  // namespace

TEST(DayEnd, QuotaMetStartsTheNextDay) {
    Race r = raceAtDayEnd(0, 12);
    ASSERT_NE(r.pista->carro, nullptr);
    ASSERT_NE(r.pista->painel, nullptr);
    r.pista->Refresh();
    EXPECT_EQ(r.pista->carro->nFase, 4);
    EXPECT_EQ(r.pista->carro->nCars, 12);
    EXPECT_EQ(r.pista->cenario, 0);
    EXPECT_TRUE(r.pista->painel->bandOk);
    EXPECT_FLOAT_EQ(r.pista->painel->timePause, 2.0f);
    EXPECT_FALSE(r.pista->gameOver);
    EXPECT_FALSE(r.pista->painel->pauseBand);
    r.pista->Refresh();
    EXPECT_EQ(r.pista->cenario, 1);
    EXPECT_FLOAT_EQ(r.pista->timeMudaTempo, 17.0f);
}

TEST(DayEnd, CarsLeftLoseTheRaceAndStopTheEngineOnce) {
    for (int left : {1, 7}) {
        Race r = raceAtDayEnd(left, 12);
        AudioSource* motor = r.pista->object().audio.get();
        ASSERT_NE(motor, nullptr);
        Renderer* simbolo = r.pista->painel->Simbolo->object()->renderer.get();
        ASSERT_NE(simbolo, nullptr);
        simbolo->enabled = false;
        r.pista->Velo = 0.35f;  // away from a gear's first 0.01, where the ladder resets the pitch
        const int playsBefore = motor->plays;
        step(*r.e);
        EXPECT_TRUE(r.pista->gameOver);
        EXPECT_TRUE(r.pista->painel->pauseBand);
        EXPECT_TRUE(r.pista->painel->bandOk);
        EXPECT_FLOAT_EQ(r.pista->painel->timePause, 2.0f);
        EXPECT_EQ(r.pista->carro->nFase, 4);
        EXPECT_EQ(r.pista->carro->nCars, left);
        EXPECT_EQ(r.pista->cenario, 1);
        EXPECT_TRUE(simbolo->enabled);
        EXPECT_EQ(motor->clip(), r.pista->motorPara);
        EXPECT_EQ(motor->clip()->name, "engine_stop");
        EXPECT_FALSE(motor->loop);
        EXPECT_FLOAT_EQ(motor->pitch, 1.0f);
        EXPECT_EQ(motor->plays, playsBefore + 1);
        // Frozen from now on: the stop sound is not started again, the road stands still.
        const float clock = r.pista->timeMudaTempo, rnd = r.pista->timeRnd;
        steps(*r.e, 120);
        EXPECT_EQ(motor->plays, playsBefore + 1);
        EXPECT_EQ(r.pista->timeMudaTempo, clock);
        EXPECT_EQ(r.pista->timeRnd, rnd);
        EXPECT_EQ(r.pista->cenario, 1);
    }
}

TEST(CurveChoice, NeedsASpeedAbove0_02OrAtMostMinus0_18) {
    struct {
        float velo;
        bool chosen;
    } cases[] = {
        {0.02f, false},  {std::nextafter(0.02f, 1.0f), true},   {0.5f, true},   {0, false},
        {-0.02f, false}, {std::nextafter(-0.18f, 0.0f), false}, {-0.18f, true}, {-0.3f, true},
    };
    for (auto c : cases) {
        Track t = loneTrack();
        t.pista->Velo = c.velo;
        t.pista->timeRnd = 0;
        t.pista->Refresh();
        // A choice re-arms the timer to a whole number of seconds; otherwise it runs below 0.
        EXPECT_EQ(t.pista->timeRnd >= 0, c.chosen) << c.velo;
    }
}

TEST(CurveChoice, TargetsMinus4To3AndWaitsWholeSeconds0To9) {
    Track t = loneTrack();
    std::set<int> targets, waits;
    for (int i = 0; i < 4000; ++i) {
        t.pista->Velo = 0.3f;
        t.pista->timeRnd = 0;
        t.pista->Refresh();
        targets.insert(t.pista->pntCurvas);
        ASSERT_EQ(t.pista->timeRnd, std::floor(t.pista->timeRnd));
        waits.insert(static_cast<int>(t.pista->timeRnd));
    }
    EXPECT_EQ(targets, (std::set<int>{-4, -3, -2, -1, 0, 1, 2, 3}));
    EXPECT_EQ(waits, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(LevelStepping, SevenLevelsInSevenStepsEachAtLeast0_048Apart) {
    struct {
        int from, to;
        float dt;
    } cases[] = {{-4, 3, 1.0f / 60}, {3, -4, 1.0f / 60}, {-4, 3, 1.0f / 30}, {2, -1, 0.1f}};
    for (auto c : cases) {
        Track t = loneTrack();
        holdLevel(*t.pista, c.from);
        t.pista->pntCurvas = c.to;
        std::vector<int> levels;
        std::vector<int> frames;
        for (int f = 1; f <= 100; ++f) {
            const int before = t.pista->posC;
            step(*t.e, c.dt);
            if (t.pista->posC != before) {
                levels.push_back(t.pista->posC);
                frames.push_back(f);
            }
        }
        const int n = std::abs(c.to - c.from);
        ASSERT_EQ(static_cast<int>(levels.size()), n) << c.from << "->" << c.to;
        for (int i = 0; i < n; ++i) EXPECT_EQ(levels[i], c.from + (c.to > c.from ? i + 1 : -(i + 1)));
        for (int i = 1; i < n; ++i) EXPECT_GE((frames[i] - frames[i - 1]) * c.dt, 0.048f - 1e-6f);
        EXPECT_EQ(t.pista->p1, c.to);
        EXPECT_LE(t.pista->timeDes, 0.048f);
    }
}

TEST(LevelStepping, ATargetEqualToTheLevelChangesNothing) {
    Track t = loneTrack();
    holdLevel(*t.pista, -2);
    t.pista->timeDes = 0.03f;
    steps(*t.e, 20);
    EXPECT_EQ(t.pista->posC, -2);
    EXPECT_FLOAT_EQ(t.pista->timeDes, 0.03f);  // runs only during a transition
}

TEST(LevelStepping, ANewTargetMidwayIsApproachedFromWhereTheLevelStands) {
    Track t = loneTrack();
    holdLevel(*t.pista, 0);
    t.pista->pntCurvas = 4;
    steps(*t.e, 7);  // two steps at 60 frames a second
    EXPECT_EQ(t.pista->posC, 2);
    t.pista->pntCurvas = -1;
    std::vector<int> seen{2};
    for (int f = 0; f < 40; ++f) {
        step(*t.e);
        if (t.pista->posC != seen.back()) seen.push_back(t.pista->posC);
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 1, 0, -1}));
}

TEST(DayEnd, ARaceLostDuringACrashPausePlaysTheEngineStopOnceAtItsOwnPitch) {
    Race r = raceAtDayEnd(3, 12);
    AudioSource* motor = r.pista->object().audio.get();
    ASSERT_NE(motor, nullptr);
    r.pista->Velo = 0.6f;
    r.pista->carro->pauseBatida = true;  // a heavy crash just began: it brakes every frame
    r.pista->carro->timePause = 2;
    const int playsBefore = motor->plays;
    step(*r.e);
    ASSERT_TRUE(r.pista->gameOver);
    ASSERT_EQ(motor->clip(), r.pista->motorPara);
    // Through the rest of the crash pause and the countdown to the game-over screen.
    for (int f = 0; f < 280 && r.e->scene()->name() == "PlayCarComum"; ++f) {
        step(*r.e);
        ASSERT_EQ(motor->clip(), r.pista->motorPara) << "frame " << f;
        ASSERT_FALSE(motor->loop) << "frame " << f;
        ASSERT_FLOAT_EQ(motor->pitch, 1.0f) << "frame " << f;
    }
    EXPECT_EQ(motor->plays, playsBefore + 1);
    EXPECT_FALSE(r.pista->carro->pauseBatida) << "the crash pause ran out meanwhile";
    // The touch arrows call the throttle and the brake themselves: they leave it alone too.
    r.pista->Acelera();
    r.pista->Freia();
    EXPECT_FALSE(motor->loop);
    EXPECT_FLOAT_EQ(motor->pitch, 1.0f);
}
