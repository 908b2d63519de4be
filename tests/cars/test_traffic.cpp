/*
 * Checks the traffic component's per-day settings and its spawn timer. Typically a fresh race is
 * stepped once, then speed, day, count or timer is overwritten by hand and another step shows the
 * result. The day's row gives the base interval; speed against the traffic speed decides whether
 * cars come from ahead or behind, and those from behind raise the count. A timer of -100 holds
 * spawns off, while 10 makes one due at once.
 */
#include "RaceFixture.hpp"

#include "state/GameControles.hpp"

using namespace ot;
using namespace ot::test;

TEST(DayTable, RowsWrittenEveryFrame) {
    struct Case {
        int day;
        CarControles::DayRow row;
    } cases[] = {
        {1, {150, 3.0f, 0.25f, 0.25f, 4.5f, 0.6f}},      {2, {180, 2.95f, 0.27f, 0.27f, 4.4f, 0.58f}},
        {4, {220, 2.85f, 0.29f, 0.29f, 4.3f, 0.54f}},    {7, {300, 2.7f, 0.31f, 0.31f, 4.2f, 0.48f}},
        {10, {300, 2.55f, 0.318f, 0.318f, 4.1f, 0.45f}}, {11, {300, 2.5f, 0.318f, 0.318f, 4.1f, 0.45f}},
        {18, {300, 2.5f, 0.318f, 0.318f, 4.1f, 0.45f}},
    };
    for (const Case& c : cases) {
        Race r;
        ASSERT_TRUE(r.ok());
        r.step();
        r.car->nFase = c.day;
        // Impossible values go into these three fields, so matching the table proves the row is
        // written again on this step and not left from the first one.
        r.car->maxCars = -1;
        r.traffic->valMult = r.traffic->valMultR = -1;
        r.step();  // standing still: no ahead interval, so timeInstance keeps the base
        EXPECT_EQ(r.car->maxCars, c.row.maxCars) << "day " << c.day;
        EXPECT_FLOAT_EQ(r.traffic->carRangV1, c.row.carRangV1) << "day " << c.day;
        EXPECT_FLOAT_EQ(r.traffic->carRangV2, c.row.carRangV2) << "day " << c.day;
        EXPECT_FLOAT_EQ(r.traffic->valMult, c.row.valMult) << "day " << c.day;
        EXPECT_FLOAT_EQ(r.traffic->valMultR, c.row.valMultR) << "day " << c.day;
        // The behind branch replaces the base with valMultR + v; with the count full it does not.
        r.car->nCars = r.car->maxCars;
        r.step();
        EXPECT_FLOAT_EQ(r.traffic->timeInstance, c.row.timeInstance) << "day " << c.day;
    }
    // Days just outside 1 to 18 yield null and not a row, so the result must be tested before use.
    EXPECT_EQ(CarControles::dayRow(0), nullptr);
    EXPECT_EQ(CarControles::dayRow(19), nullptr);
}

TEST(DayTable, AfterDay18TheValuesStayAndTheAheadIntervalSinksTo021) {
    Race r;
    ASSERT_TRUE(r.ok());
    r.step();
    r.car->nFase = 18;
    r.pista->Velo = 0.5f;
    r.traffic->timeSpawCar = -100;  // no spawn in the way
    r.step();
    EXPECT_NEAR(r.traffic->timeInstance, 2.5f - 0.5f * 4.1f, 1e-5f);
    r.car->nFase = 19;
    // On day 18 the row restores the base 2.5 each frame before the speed term comes off. Day 19
    // has no row, so the term comes off the previous frame's result, and the interval sinks until
    // the floor holds it.
    r.step();
    EXPECT_FLOAT_EQ(r.traffic->timeInstance, 0.21f);  // 0.45 − 2.05, raised to the floor
    r.step(5);
    EXPECT_FLOAT_EQ(r.traffic->timeInstance, 0.21f);
    EXPECT_EQ(r.car->maxCars, 300);
    EXPECT_FLOAT_EQ(r.traffic->carRangV1, 0.318f);
    EXPECT_FLOAT_EQ(r.traffic->valMult, 4.1f);
    EXPECT_FLOAT_EQ(r.traffic->valMultR, 0.45f);
}

TEST(Spawning, AheadIntervalShrinksWithSpeed) {
    struct Case {
        float v;
        float interval;
    } cases[] = {{0.5f, 3.0f - 0.5f * 4.5f}, {0.62f, 0.21f}, {0.8f, 0.21f}, {0.26f, 3.0f - 0.26f * 4.5f}};
    for (const Case& c : cases) {
        Race r;
        ASSERT_TRUE(r.ok());
        r.step();
        r.pista->Velo = c.v;
        r.traffic->timeSpawCar = -100;
        r.step();
        EXPECT_NEAR(r.traffic->timeInstance, c.interval, 1e-5f) << c.v;
    }
}

TEST(Spawning, AheadWhenFasterBehindWhenSlowerNoneAtTheTrafficSpeed) {
    struct Case {
        float v;
        int spawned;
        float z;
        int countRise;
    } cases[] = {
        {0.5f, 1, 7.0f, 0}, {0.1f, 1, -5.23f, 1}, {0.25f, 0, 0, 0},  // exactly the traffic speed of day 1
    };
    for (const Case& c : cases) {
        Race r;
        ASSERT_TRUE(r.ok());
        r.step();
        // A count of 100 leaves room under the quota of 150 for a car from behind, and the overdue
        // timer below leaves speed alone to decide the outcome.
        r.car->nCars = 100;
        r.pista->Velo = c.v;
        r.traffic->timeSpawCar = 10;
        r.step();
        const auto ops = r.opponents();
        ASSERT_EQ(static_cast<int>(ops.size()), c.spawned) << c.v;
        EXPECT_EQ(r.car->nCars, 100 + c.countRise) << c.v;
        if (c.spawned) {
            EXPECT_FLOAT_EQ(ops[0]->posZ, c.z) << c.v;
            EXPECT_EQ(ops[0]->carC, r.traffic);
            EXPECT_NEAR(r.traffic->timeSpawCar, 0, 1e-6f) << c.v;
        } else {
            EXPECT_GT(r.traffic->timeSpawCar, 10) << "the timer keeps growing";
        }
    }
}

TEST(Spawning, TheTimerWaitsForTheInterval) {
    Race r;
    ASSERT_TRUE(r.ok());
    r.step();
    r.car->nCars = 10;
    r.pista->Velo = 0;  // behind interval 0.6 s on day 1
    r.traffic->timeSpawCar = 0;
    // 35 frames are 0.583 s, short of 0.6; 37 are 0.617 s. Skipping a check at frame 36 keeps
    // rounding in the summed time from deciding the test.
    r.step(35);
    EXPECT_TRUE(r.opponents().empty());
    r.step(2);
    EXPECT_EQ(r.opponents().size(), 1u);
}

TEST(Spawning, CountRisesOnlyWhileTheFlagIsToComeAndNeverAboveTheQuota) {
    {
        Race r;
        ASSERT_TRUE(r.ok());
        r.step();
        r.painel->bandOk = false;  // the day's flag has been shown
        r.car->nCars = 10;
        r.traffic->timeSpawCar = 10;
        r.step();
        EXPECT_EQ(r.opponents().size(), 1u);
        EXPECT_EQ(r.car->nCars, 10);
    }
    {
        Race r;
        ASSERT_TRUE(r.ok());
        r.step();
        r.car->nCars = r.car->maxCars;
        r.traffic->timeSpawCar = 10;
        r.step(3);
        EXPECT_TRUE(r.opponents().empty());
        EXPECT_EQ(r.car->nCars, r.car->maxCars);
        EXPECT_FLOAT_EQ(r.traffic->timeInstance, 3.0f);  // the base, not valMultR + v
        // One free place lets a car in from behind, which fills the quota again; the two seconds
        // that follow must not push it over.
        r.car->nCars = r.car->maxCars - 1;
        r.step();
        EXPECT_EQ(r.opponents().size(), 1u);
        EXPECT_EQ(r.car->nCars, r.car->maxCars);
        for (int i = 0; i < 120; ++i) {
            r.step();
            ASSERT_LE(r.car->nCars, r.car->maxCars);
        }
    }
}

TEST(Spawning, StopsDuringTheFlagPauseWhileTheTimerRuns) {
    Race r;
    ASSERT_TRUE(r.ok());
    r.step();
    r.car->nCars = 10;
    r.painel->pauseBand = true;
    r.traffic->timeSpawCar = 0;
    // Calling update directly moves the traffic alone, so the dashboard cannot end or alter the
    // pause set by hand between the checks.
    r.traffic->update();
    r.traffic->timeSpawCar = 5;
    r.traffic->update();
    EXPECT_TRUE(r.opponents().empty());
    EXPECT_GT(r.traffic->timeSpawCar, 5);
    r.painel->pauseBand = false;
    r.traffic->update();  // the first frame after the pause spawns at once
    EXPECT_EQ(r.opponents().size(), 1u);
}

TEST(Spawning, FollowsTheSoundVolume) {
    Race r;
    ASSERT_TRUE(r.ok());
    GameControles::soundVol = 0.25f;
    r.step();
    EXPECT_FLOAT_EQ(r.traffic->object().audio->volume, 0.25f);
}
