// The autopilot report: the good and the human-like driver race seeds 1 to 8 headless, each
// until its race is lost or it has finished day 3, and the figures are printed as a table.
//   autopilot_report [--data DIR] [--seeds N] [--days D]
#include "autopilot/Autopilot.hpp"
#include "cars/CarBehaviour.hpp"
#include "platform/Engine.hpp"
#include "state/GameControles.hpp"
#include "track/PistaLines.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
struct Run {
    int day = 0;  // day number the race reached
    bool lost = false;  // the race ended on the game-over screen
    autopilot::Stats st;
};

PistaLines* raceTrack(ot::Scene& s) {
    for (auto& o : s.roots)
        if (auto* t = o->get<PistaLines>()) return t;
    return nullptr;
}

CarBehaviour* playerCar(ot::Scene& s) {
    for (auto& o : s.roots)
        if (auto* c = o->get<CarBehaviour>()) return c;
    return nullptr;
}

Run race(const std::string& data, unsigned seed, const autopilot::Settings& set, int days) {
    GameControles::resetDefaults();
    ot::Engine e(data);
    e.log.echo = false;
    e.random.seed(seed);
    e.loadSceneNow("PlayCarComum");
    autopilot::Autopilot pilot(set);
    Run run;
    const long cap = static_cast<long>(days) * 236 * 60 + 60 * 60;
    bool stop = false;
    for (long f = 0; f < cap; ++f) {
        pilot.drive(e);  // also counts what the last frame did
        if (stop) break;
        e.input.finishEvents();
        e.frame(1.0f / 60.0f);
        e.input.endFrame();
        if (!e.scene() || e.scene()->name() != "PlayCarComum") break;
        CarBehaviour* car = playerCar(*e.scene());
        PistaLines* track = raceTrack(*e.scene());
        if (!car || !track) break;
        run.day = car->nFase;
        run.lost = track->gameOver;
        stop = run.lost || car->nFase > days;
    }
    run.st = pilot.stats();
    return run;
}
}  // namespace

int main(int argc, char** argv) {
    std::string data = OT_REPORT_DATA_DIR;
    int seeds = 8, days = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--data") data = argv[i + 1];
        else if (a == "--seeds") seeds = std::atoi(argv[i + 1]);
        else if (a == "--days") days = std::atoi(argv[i + 1]);
    }
    if (seeds < 1 || days < 1) {
        std::fprintf(stderr, "autopilot_report: --seeds and --days need a number above 0\n");
        return 2;
    }
    const struct {
        const char* name;
        autopilot::Settings set;
    } drivers[] = {{"good", autopilot::Autopilot::good()}, {"human-like", autopilot::Autopilot::humanLike()}};
    for (const auto& d : drivers) {
        std::printf("\n%s driver, seeds 1-%d, until lost or day %d done\n", d.name, seeds, days);
        std::printf("seed  days won  day 1 quota met  day 1 cars left  cars passed  crashes  grass s  race s\n");
        int met = 0, third = 0;
        for (int s = 1; s <= seeds; ++s) {
            const Run r = race(data, static_cast<unsigned>(s), d.set, days);
            if (r.st.quotaFrame >= 0) ++met;
            // The day number goes one on also when a day is lost.
            const int won = r.lost ? r.day - 2 : r.day - 1;
            if (won >= 2) ++third;  // day 3 reached
            char when[32] = "-";
            if (r.st.quotaFrame >= 0) std::snprintf(when, sizeof when, "%.0f s", r.st.quotaFrame / 60.0);
            std::printf("%4d  %8d  %15s  %15d  %11ld  %7d  %7.1f  %6.0f\n", s, won, when, r.st.dayOneLeft,
                        r.st.carsPassed, r.st.crashes, r.st.grassFrames / 60.0, r.st.raceFrames / 60.0);
        }
        std::printf("%s: day 1 quota met on %d of %d seeds, day 3 reached on %d of %d\n", d.name, met, seeds, third,
                    seeds);
    }
    return 0;
}
