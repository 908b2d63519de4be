/*
 * Checks what the dashboard shows and publishes for hand-set race values: speed, gear, car count,
 * day, the quota flag, the odometer and the time left in the day. The fixture's track and car are
 * inactive, so a value written to them stays until the dashboard itself changes it, and each step
 * makes the dashboard read them again. Results are read back from texture names, renderer state
 * and the GameControles statics. Unit and pause settings are static too, so a test that changes
 * one puts it back before it ends.
 */
#include "HudFixture.hpp"

#include "dashboard/RelogioDia.hpp"
#include "screens/TelaOptions.hpp"

#include <cmath>

using hud::Race;

namespace {

// A track speed whose reading in km/h is exactly `reading` in single precision.
float speedReadingExactly(float reading) {
    // The division can round to a neighbour that misses the reading, so the search backs off 4000
    // floats and tries each one upward to 1% above the guess. The product has to be formed in this
    // order, as another grouping can round differently. For 2.5 the guess is near 0.005624.
    const float guess = reading / (100.0f * 4.445f);
    float v = guess;
    for (int i = 0; i < 4000; ++i) v = std::nextafter(v, 0.0f);
    for (; v < guess * 1.01f; v = std::nextafter(v, 1.0f))
        if ((v * 100.0f) * 4.445f == reading) return v;
    return NAN;
}

}  // namespace

TEST(DashboardSpeed, ReadingsInEitherUnitWithLeadingZerosAndTheTopSpeed) {
    struct Case {
        float velo;
        bool kmh;
        std::string digits;  // hundreds tens units
        int reading;
        std::string unit;
    } cases[] = {
        {0.8f, true, "dig_pre_3 dig_pre_5 dig_pre_6", 356, "unit_kmh"},
        {0.8f, false, "dig_pre_2 dig_pre_2 dig_pre_1", 221, "unit_mph"},
        {0.0f, true, "dig_pre_0 dig_pre_0 dig_pre_0", 0, "unit_kmh"},
        {0.02f, true, "dig_pre_0 dig_pre_0 dig_pre_9", 9, "unit_kmh"},
        // Reverse: "-13" puts the sign (read as 0) in the hundreds, then both leading slots are zeroed.
        {-0.03f, true, "dig_pre_0 dig_pre_0 dig_pre_3", -13, "unit_kmh"},
    };
    for (const Case& c : cases) {
        // Each case needs its own race: 221 is expected as top speed right after 356, which holds
        // only when a new race starts from a cleared maximum.
        Race r;
        TelaOptions::Kmh = c.kmh;
        TelaOptions::Mph = !c.kmh;
        r.pista->Velo = c.velo;
        r.step();
        EXPECT_EQ(Race::row(r.painel->digKmh), c.digits) << c.velo;
        EXPECT_EQ(r.painel->Kmh, c.reading) << c.velo;
        EXPECT_EQ(Race::tex(r.painel->simbKm), c.unit);
        EXPECT_FLOAT_EQ(r.painel->valKmMp, c.kmh ? 3.65f : 7.65f);
        EXPECT_EQ(GameControles::maxKmh, std::max(c.reading, 0)) << "the top speed only grows";
    }
    TelaOptions::Kmh = true;
    TelaOptions::Mph = false;
}

// Exact halves show the rounding rule: 2.5 must read 2 and 3.5 must read 4, where rounding half up
// would give 3 for the first. A speed slightly off the half would not test the rule, hence the
// exact search.
TEST(DashboardSpeed, HalvesRoundToEven) {
    for (auto [reading, shown] : {std::pair{2.5f, 2}, std::pair{3.5f, 4}}) {
        Race r;
        r.pista->Velo = speedReadingExactly(reading);
        ASSERT_FALSE(std::isnan(r.pista->Velo));
        r.step();
        EXPECT_EQ(r.painel->Kmh, shown);
        EXPECT_EQ(r.painel->numKmh, std::to_string(shown));
    }
}

TEST(DashboardSpeed, GearShowsItsDigitAndTheReverseSign) {
    Race r;
    // Gear 10 is not split into two digits; it selects the single texture dig_pre_10.
    for (int gear : {0, 3, 7, 10}) {
        r.pista->marcha = gear;
        r.step();
        EXPECT_EQ(Race::tex(r.painel->digMarcha), "dig_pre_" + std::to_string(gear));
    }
}

TEST(DashboardSpeed, TopSpeedIsKeptFromAnEarlierRaceAndAcrossUnits) {
    Race r;
    r.pista->Velo = 0.8f;
    r.step();
    EXPECT_EQ(GameControles::maxKmh, 356);
    TelaOptions::Kmh = false;
    TelaOptions::Mph = true;
    r.step();  // 221 mph is a smaller plain number
    EXPECT_EQ(GameControles::maxKmh, 356);
    TelaOptions::Kmh = true;
    TelaOptions::Mph = false;
    Race next;  // a new race in the same process
    // Written after the fixture is built, in place of what an earlier race left. Speed 0.1 reads
    // 44, so it must not replace 356.
    GameControles::maxKmh = 356;
    next.pista->Velo = 0.1f;
    next.step();
    EXPECT_EQ(GameControles::maxKmh, 356);
}

TEST(DashboardCars, CountOnTheAmberStripAndTheClamp) {
    Race r;
    r.car->nCars = 7;
    r.step();
    EXPECT_EQ(Race::row(r.painel->digCars), "dig_lar_0 dig_lar_0 dig_lar_7");
    EXPECT_EQ(Race::colour(r.painel->faixaCars), ot::Color(1, 0.8f, 0.2f, 1));
    EXPECT_EQ(Race::colour(r.painel->faixaFases), ot::Color(1, 0.8f, 0.2f, 1));
    EXPECT_EQ(Race::tex(r.painel->Simbolo), "sym_car");
    EXPECT_EQ(GameControles::cars, 7);

    // The row holds three digits, so the dashboard writes the clamped 999 back into the car as
    // well, and digits, text and published count agree.
    r.car->nCars = 1000;
    r.step();
    EXPECT_EQ(r.car->nCars, 999);
    EXPECT_EQ(r.painel->numCars, "999");
    EXPECT_EQ(Race::row(r.painel->digCars), "dig_lar_9 dig_lar_9 dig_lar_9");
    EXPECT_EQ(GameControles::cars, 999);
}

TEST(DashboardCars, TrophyFromDaySixAndTheSymbolBackOnAtTheStartOfADay) {
    Race r;
    r.car->nFase = 6;
    r.painel->Simbolo->object()->renderer->enabled = false;
    r.pista->cenario = 2;
    r.step();
    EXPECT_EQ(Race::tex(r.painel->Simbolo), "sym_trophy");
    EXPECT_FALSE(Race::shown(r.painel->Simbolo));
    r.pista->cenario = 1;
    r.step();
    EXPECT_TRUE(Race::shown(r.painel->Simbolo));
}

TEST(DashboardDay, OneDigitInSlotOneTwoDigitsAndTheWrapPast99) {
    Race r;
    r.car->nFase = 9;
    r.step();
    EXPECT_EQ(Race::tex(r.painel->digFases[1]), "dig_lar_9");
    EXPECT_EQ(Race::tex(r.painel->digFases[0]), "blank") << "slot 0 keeps its blank card";

    r.painel->faixaPink->object()->renderer->enabled = true;
    // With two digits slot 1 holds the tens and slot 0 the units, and the pink strip goes off. Day
    // 100 is written back to the car as 0 and counts as one digit again.
    r.car->nFase = 10;
    r.step();
    EXPECT_FALSE(Race::shown(r.painel->faixaPink));
    EXPECT_EQ(Race::tex(r.painel->digFases[1]), "dig_lar_1");
    EXPECT_EQ(Race::tex(r.painel->digFases[0]), "dig_lar_0");

    r.car->nFase = 100;
    r.step();
    EXPECT_EQ(r.car->nFase, 0);
    EXPECT_TRUE(Race::shown(r.painel->faixaPink));
    EXPECT_EQ(Race::tex(r.painel->digFases[1]), "dig_lar_0");
    EXPECT_EQ(GameControles::fase, 0);
}

// ---- the day's quota and the flag ------------------------------------------------------------

namespace {
// Frame numbers at which the symbol's texture changed, over n frames.
std::vector<int> flagChanges(Race& r, int n, std::string& last) {
    // The caller's last texture comes in and goes out by reference, so a change on the boundary
    // between two runs is counted once and the first frame is no false change.
    std::vector<int> at;
    for (int f = 0; f < n; ++f) {
        r.step();
        const std::string t = Race::tex(r.painel->Simbolo);
        if (t != last) at.push_back(f);
        last = t;
    }
    return at;
}
}  // namespace

TEST(DashboardFlag, LastCarPassedFreezesUnderTheWavingFlagForJustOverTwoSeconds) {
    Race r;
    r.car->nFase = 3;
    r.painel->Simbolo->object()->renderer->enabled = false;
    r.car->nCars = 0;
    GameControles::numBand = 0;
    ot::AudioSource& audio = *r.painel->object().audio;

    r.step();  // the display step meets the quota
    EXPECT_TRUE(r.painel->pauseBand);
    EXPECT_EQ(Race::colour(r.painel->faixaCars), ot::Color(0, 0, 0, 1));
    EXPECT_EQ(Race::colour(r.painel->faixaFases), ot::Color(0, 1, 0, 1));
    EXPECT_EQ(Race::tex(r.painel->digFases[1]), "dig_ver_3");
    EXPECT_TRUE(Race::shown(r.painel->Simbolo));
    for (ot::Node* d : r.painel->digCars) EXPECT_EQ(Race::tex(d), "flag_a") << "the digits wave too";

    // The pause: one fanfare, both flag frames every 0.3 s (two wave steps a frame).
    std::string last = Race::tex(r.painel->Simbolo);
    int frames = 0;
    std::vector<int> changes;
    while (r.painel->pauseBand && frames < 400) {
        r.step();
        ++frames;
        const std::string t = Race::tex(r.painel->Simbolo);
        if (t != last) changes.push_back(frames);
        last = t;
        EXPECT_EQ(Race::tex(r.painel->digCars[2]), t);
    }
    EXPECT_GE(frames, 120);
    EXPECT_LE(frames, 122);  // just over 2 s at 60 frames a second
    EXPECT_EQ(audio.clip()->name, "flag");
    EXPECT_EQ(audio.plays, 1);
    EXPECT_EQ(GameControles::numBand, 1);
    EXPECT_FALSE(r.painel->bandOk);
    EXPECT_EQ(r.painel->timePause, 0.0f);
    ASSERT_GE(changes.size(), 5u);
    for (size_t i = 1; i < changes.size(); ++i) EXPECT_NEAR(changes[i] - changes[i - 1], 18, 1);

    // After the pause the flag waves at its own rate, 0.6 s a frame, and never pauses again.
    changes = flagChanges(r, 300, last);
    ASSERT_GE(changes.size(), 4u);
    // Starting at the second change leaves out the stretch before the first one, which may have
    // begun during the pause. From there 0.6 s is 36 frames, with one frame of slack for rounding.
    for (size_t i = 1; i < changes.size(); ++i) EXPECT_NEAR(changes[i] - changes[i - 1], 36, 1);
    EXPECT_FALSE(r.painel->pauseBand);
    EXPECT_EQ(audio.plays, 1);
    EXPECT_EQ(GameControles::numBand, 1);
}

TEST(DashboardFlag, WarningBlinkLateInADayWithABeepEverySecond) {
    Race r;
    r.car->nCars = 3;
    r.pista->cenario = 15;
    ot::AudioSource& audio = *r.painel->object().audio;
    // Eight frames a second keep the half-second edges exact in binary.
    std::string pattern;
    // 24 frames of 0.125 s make 3 s, three blink cycles of eight frames, and so three beeps.
    for (int f = 0; f < 24; ++f) {
        r.step(0.125f);
        pattern += Race::shown(r.painel->Simbolo) ? '#' : '.';
    }
    // From 1 s down: shown to 0.5 (the frame at exactly 0.5 ends shown), hidden below it;
    // at 0 a beep and the countdown re-arms to 1.
    EXPECT_EQ(pattern, "####....####....####....");
    EXPECT_EQ(audio.clip()->name, "beep");
    EXPECT_EQ(audio.plays, 3);

    // Passing the rest in phase 16 stops the blink and starts the flag pause.
    r.pista->cenario = 16;
    // Hidden by hand first, so being shown afterwards comes from the flag step and not from where
    // the blink stopped.
    r.painel->Simbolo->object()->renderer->enabled = false;
    r.car->nCars = 0;
    r.step(0.125f);
    EXPECT_TRUE(Race::shown(r.painel->Simbolo));
    EXPECT_TRUE(r.painel->pauseBand);
}

TEST(DashboardFlag, LostRaceOnlyPublishes) {
    Race r;
    r.step();
    r.painel->pauseBand = true;
    r.pista->gameOver = true;
    r.car->nCars = 4;
    r.car->nFase = 6;  // the track has already counted the failed day
    r.pista->Velo = 0.5f;
    // The row holds zeros from the first step; speed 0.5 would read 222, so an unchanged row
    // proves the speed display is skipped. Day and count are still published, and the untouched 2
    // s shows that the pause timer does not run.
    const std::string speed = Race::row(r.painel->digKmh);
    r.steps(10);
    EXPECT_EQ(Race::row(r.painel->digKmh), speed);
    EXPECT_EQ(GameControles::fase, 6);
    EXPECT_EQ(GameControles::cars, 4);
    EXPECT_EQ(r.painel->timePause, 2.0f) << "no flag pause in a lost race";
}

TEST(DashboardFlag, GlobalPauseStopsEverythingIncludingTheFlagCountdown) {
    Race r;
    r.car->nCars = 0;
    r.step();
    // The first step meets the quota and the second runs the flag timer, so the global pause
    // interrupts a countdown in progress. 77 cannot come from the car, whose count is 0, so any
    // publishing would show.
    r.step();
    const float left = r.painel->timePause;
    GameControles::cars = 77;
    GameControles::gamePausado = true;
    r.steps(30);
    EXPECT_EQ(r.painel->timePause, left);
    EXPECT_EQ(GameControles::cars, 77) << "nothing published while paused";
    GameControles::gamePausado = false;
}

TEST(DashboardKeys, ThrottleOrBrakeKeyStartsTheRaceClock) {
    for (ot::Key k : {ot::Key::W, ot::Key::S}) {
        Race r;
        r.step();
        EXPECT_FALSE(r.pista->startGame);
        ot::test::press(*r.e, k);
        r.step();
        EXPECT_TRUE(r.pista->startGame);
    }
}

// ---- odometer -----------------------------------------------------------------------------

TEST(DashboardOdometer, CountersPublishTheScoreAndItsFiveDigitText) {
    Race r;
    r.painel->dK5 = 0;
    r.painel->dK4 = 0;
    r.painel->dK3 = 1;
    r.painel->dK2 = 2;
    r.painel->dK1 = 3;
    r.step();
    EXPECT_EQ(GameControles::pontos, 123);
    EXPECT_EQ(GameControles::strPts, "00123");
}

TEST(DashboardOdometer, StandingStillOrReversingLeavesTheWheelsWhereTheyAre) {
    Race r;
    std::vector<ot::Vec3> before;
    for (ot::Node* w : r.painel->digKms) before.push_back(w->position());
    for (float v : {0.0f, -0.02f}) {
        r.pista->Velo = v;
        r.steps(20);
        for (size_t i = 0; i < 5; ++i) EXPECT_EQ(r.painel->digKms[i]->position(), before[i]);
    }
    EXPECT_EQ(GameControles::pontos, 0);
}

TEST(DashboardOdometer, UnitsWheelRollsDownAndComesBackBesideTheCameraRig) {
    Race r;
    ot::Node* units = r.painel->digKms[0];
    ot::Node* rig = &ot::test::object(*r.e, "CamMan").node;
    r.pista->Velo = 0.3f;
    const float y0 = units->position().y;
    // Below -0.52 the wheel is due to return, so a start under it would jump up on the first step
    // and spoil the lowering check.
    ASSERT_GE(y0, -0.52f);
    r.step();
    EXPECT_LT(units->position().y, y0) << "moving along its own z lowers the wheel";
    // The wheel takes its sideways place from the rig as it comes back, so moving the rig now must
    // show up in x: 1.5 + 0.75 = 2.25.
    rig->setPosition({1.5f, 2.7f, -10.1f});  // the car has moved sideways
    int frames = 0;
    while (r.painel->dK1 == 0 && frames++ < 200) r.step();
    ASSERT_EQ(r.painel->dK1, 1);
    const ot::Vec3 p = units->position();
    EXPECT_NEAR(p.x, 1.5f + 0.75f, 1e-4);
    EXPECT_NEAR(p.y, -0.315f, 1e-4);
    EXPECT_NEAR(p.z, -7.05f, 1e-4);
    EXPECT_EQ(Race::tex(units), "odo_pre_1");
    // Every later roll starts from -0.315: one step takes (0.52 - 0.315) * valKmMp of summed speed.
    frames = 0;
    while (r.painel->dK1 == 1 && frames < 200) {
        r.step();
        ++frames;
    }
    // A frame lowers the wheel by speed / valKmMp, here 0.3 / 3.65 = 0.082. From -0.315 it reaches
    // -0.397, -0.479 and then -0.561, past -0.52, so the third frame turns the digit: 0.748 / 0.3
    // = 2.49, rounded up to 3.
    EXPECT_EQ(frames, static_cast<int>(std::ceil((0.52f - 0.315f) * 3.65f / 0.3f)));
}

TEST(DashboardOdometer, ScoreNeverDropsWhileAnUpperWheelRolls) {
    Race r;
    // Just short of a carry into every upper wheel.
    r.painel->dK4 = 9;
    r.painel->dK3 = 9;
    r.painel->dK2 = 9;
    r.painel->dK1 = 7;
    r.pista->Velo = 0.35f;
    r.step();
    int last = GameControles::pontos;
    EXPECT_EQ(last, 9997);
    int frames = 0;
    bool sawCarryInFlight = false;
    // Running on to 10003 gives the upper wheels time to finish the roll that the score has
    // already counted.
    while (frames++ < 400 && GameControles::pontos < 10003) {
        r.step();
        const int now = GameControles::pontos;
        EXPECT_GE(now, last) << "frame " << frames;
        EXPECT_LE(now - last, 1);
        EXPECT_EQ(GameControles::strPts.size(), 5u);
        char buf[8];
        std::snprintf(buf, sizeof buf, "%05d", now);
        EXPECT_EQ(GameControles::strPts, buf);
        // A carry handed on but not yet shown by the wheel above still counts.
        if (now == 10000 && r.painel->dK5 == 0) sawCarryInFlight = true;
        last = now;
    }
    EXPECT_TRUE(sawCarryInFlight);
    EXPECT_EQ(r.painel->dK5, 1) << "the ten-thousands wheel completes its roll";
    EXPECT_EQ(r.painel->dK4, 0);
    EXPECT_EQ(Race::tex(r.painel->digKms[4]), "odo_lar_1");
    EXPECT_EQ(Race::tex(r.painel->digKms[3]), "odo_lar_0");
}

TEST(DashboardOdometer, WrapsFrom99999ToZero) {
    Race r;
    r.painel->dK5 = 9;
    r.painel->dK4 = 9;
    r.painel->dK3 = 9;
    r.painel->dK2 = 9;
    r.painel->dK1 = 9;
    r.pista->Velo = 0.35f;
    int frames = 0;
    while (r.painel->dK1 == 9 && frames++ < 200) r.step();
    EXPECT_EQ(GameControles::pontos, 0);
    EXPECT_EQ(GameControles::strPts, "00000");
    r.steps(60);
    EXPECT_EQ(r.painel->dK5, 0);
    // At about three frames a unit, some 20 units pass in these 60 frames, so a score of 100 or
    // more would mean a carry was lost or added twice.
    EXPECT_GE(GameControles::pontos, 1);
    EXPECT_LT(GameControles::pontos, 100);
}

// The day's time bar: the seconds of running clock left, by phase and countdown.
TEST(DayClock, SecondsLeftFollowThePhaseClock) {
    // The result is the countdown plus the length of the later phases: phase 12 with 1 s left
    // gives 1 + 119 = 120. Phase 1 at 0 equals phase 2 at its full 17, both 219, so the bar does
    // not jump between them. Phase 0 and a countdown of 99 are held to the full 236.
    const struct {
        int phase;
        float countdown;
        float left;
    } cases[] = {
        {1, 17, 236},  {1, 0, 219},  {2, 17, 219}, {4, 34, 185}, {5, 4, 151},  {12, 1, 120},
        {13, 34, 119}, {16, 17, 17}, {16, 0, 0},   {0, 0, 236},  {1, 99, 236},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(RelogioDia::secondsLeft(c.phase, c.countdown), c.left, 1e-3f) << c.phase << " " << c.countdown;
}
