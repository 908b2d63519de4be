// Soak: the autopilot races headless across many days, the odometer's wrap from 99999 to 0
// and the day counter's wrap past 99. Live objects stay bounded, memory stays flat, no NaN
// enters any node and the published results stay in their ranges.
// OT_SOAK_HOURS sets the in-game hours (make soak runs 10; the test suite a short run).
#include "autopilot/Autopilot.hpp"
#include "support/TestSupport.hpp"

#include "cars/CarBehaviour.hpp"

#include "dashboard/PainelPontos.hpp"
#include "state/GameControles.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

using namespace ot;
using namespace ot::test;

namespace {
double residentMb() {
    std::ifstream f("/proc/self/statm");
    long pages = 0, resident = 0;
    f >> pages >> resident;
    return resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

TEST(Soak, AutopilotRacesAcrossDaysAndWrapsWithoutGrowthOrNaN) {
    const char* env = std::getenv("OT_SOAK_HOURS");
    const double hours = env ? std::atof(env) : 0.05;
    const long frames = static_cast<long>(hours * 3600 * 60);
    auto e = makeEngine(21);
    load(*e, "PlayCarComum");
    step(*e);
    // Every race starts near the wraps: odometer 9999x, day 99 with a few cars left to pass.
    auto nearTheWraps = [](PainelPontos& p, CarBehaviour& c) {
        p.dK5 = p.dK4 = p.dK3 = p.dK2 = 9;
        c.nFase = 99;
        c.nCars = 4;
    };
    auto* painel = find<PainelPontos>(*e);
    auto* car = find<CarBehaviour>(*e);
    ASSERT_TRUE(painel && car);
    nearTheWraps(*painel, *car);

    const int baseline = e->scene()->liveObjects();
    autopilot::Autopilot pilot;
    int maxObjects = 0;
    double rssStart = 0, rssEnd = 0;
    int daysSeen = 0, lastDay = car->nFase, raceStartDay = car->nFase;
    bool odometerWrapped = false, dayWrapped = false;
    long races = 1;
    for (long f = 0; f < frames; ++f) {
        if (e->scene()->name() != "PlayCarComum") {
            // A lost race ends on the game-over screen: start the next one near the wraps again.
            load(*e, "PlayCarComum");
            step(*e);
            painel = find<PainelPontos>(*e);
            car = find<CarBehaviour>(*e);
            ASSERT_TRUE(painel && car);
            nearTheWraps(*painel, *car);
            ++races;
            lastDay = raceStartDay = car->nFase;
        }
        pilot.drive(*e);
        step(*e);
        if (f == 60 * 60) rssStart = residentMb();
        if (car->nFase != lastDay) {
            ++daysSeen;
            if (car->nFase < lastDay) dayWrapped = true;
            lastDay = car->nFase;
        }
        if (GameControles::pontos < 50 && painel->dK5 == 0 && f > 0 && races == 1) odometerWrapped = true;
        if (f % 600 == 0) {
            const int live = e->scene()->liveObjects();
            maxObjects = std::max(maxObjects, live);
            // Traffic comes and goes; nothing may pile up beyond a screenful of cars. Snow
            // figures and igloos passed at speed keep coming round for the rest of a race
            // (a few a day), so the bound grows with the days of the current race. A car the
            // player ran into is held at the contact for the crash, so one more may be on the road.
            ASSERT_LT(live, baseline + 640 + 12 * (car->nFase >= raceStartDay ? car->nFase - raceStartDay : 100))
                << "frame " << f;
            for (SceneObject* o : e->scene()->objects())
                ASSERT_TRUE(finite(o->node.position()) && finite(o->node.scale())) << o->path() << " frame " << f;
            ASSERT_GE(GameControles::cars, 0);
            ASSERT_LE(GameControles::cars, 999);
            ASSERT_GE(GameControles::pontos, 0);
            ASSERT_LE(GameControles::pontos, 99999);
            ASSERT_GE(GameControles::fase, 0);
            ASSERT_LE(GameControles::fase, 100);
            ASSERT_GE(GameControles::strPts.size(), 5u);
            ASSERT_LE(GameControles::strPts.size(), 6u);
        }
    }
    rssEnd = residentMb();
    std::printf(
        "soak: %.2f in-game hours, %ld races, %d day ends, objects %d at start and at most %d, resident %.1f MB -> %.1f MB\n",
        hours, races, daysSeen, baseline, maxObjects, rssStart, rssEnd);
    EXPECT_TRUE(odometerWrapped);
    if (hours >= 0.5) {
        EXPECT_TRUE(dayWrapped);
    }
    // Under AddressSanitizer every freed block waits in its quarantine (up to 256 MB), so the
    // resident size there measures the sanitizer, not the game.
    const bool sanitized = kAddressSanitizer;
    if (rssStart > 0 && !sanitized) {
        EXPECT_LT(rssEnd - rssStart, 8.0);
    }
}
