// The autopilot report: the good and the human-like driver race seeds 1 to 8 headless, each
// until its race is lost or it has finished day 3, and the figures are printed as a table; a
// driver that holds the throttle in the middle lane and never dodges races beside them. Every frame it also looks
// for the drawn bodies of the player's car and an opponent overlapping by more than 0.05 both
// ways with no crash running or beginning in the next frame (there should be none), and for
// each day it shows how much of the day was left when its quota was met.
//   autopilot_report [--data DIR] [--seeds N] [--days D]
#include "autopilot/Autopilot.hpp"
#include "cars/CarBehaviour.hpp"
#include "cars/CarOponent.hpp"
#include "cars/Footprint.hpp"
#include "platform/Engine.hpp"
#include "state/GameControles.hpp"
#include "track/PistaLines.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
struct Run {
    int day = 0;  // day number the race reached
    bool lost = false;  // the race ended on the game-over screen
    autopilot::Stats st;
    long overlapFrames = 0;  // drawn bodies inside each other with no crash
    std::vector<float> spare;  // per day won: seconds of the day left when its quota was met
};

// Frames in which the drawn player's car and an opponent overlap by more than 0.05 both ways.
bool bodiesOverlap(ot::Scene& s, CarBehaviour& car) {
    ot::SceneObject* body = car.car ? car.car->find("Body") : nullptr;
    if (!body) return false;
    const ot::Physics::Box mine = footprint::placed(*body, footprint::localBounds(*body));
    for (ot::SceneObject* o : s.objects()) {
        auto* op = o->get<CarOponent>();
        if (!op || o->removed() || !op->corpo || !op->corpo->object()) continue;
        const ot::SceneObject& theirs = *op->corpo->object();
        if (!theirs.activeInHierarchy()) continue;
        if (footprint::overlapBeyond(mine, footprint::placed(theirs, footprint::localBounds(theirs)), 0.05f))
            return true;
    }
    return false;
}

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
    bool overlapped = false;  // in the last frame, with no crash running
    int dayStart = 0, lastDay = 1, lastCars = -1;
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
        if (overlapped && !car->pauseBatida) ++run.overlapFrames;  // no crash began either
        overlapped = !car->pauseBatida && bodiesOverlap(*e.scene(), *car);
        if (!track->startGame) dayStart = static_cast<int>(f);
        if (car->nFase != lastDay) dayStart = static_cast<int>(f);
        if (car->nCars == 0 && lastCars > 0 && car->nFase == lastDay)
            run.spare.push_back(236.0f - static_cast<float>(f - dayStart) / 60.0f);
        lastDay = car->nFase;
        lastCars = car->nCars;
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
    } drivers[] = {{"good", autopilot::Autopilot::good()},
                   {"human-like", autopilot::Autopilot::humanLike()},
                   {"throttle held in the middle lane, never dodging", autopilot::Autopilot::neverDodging()}};
    for (const auto& d : drivers) {
        std::printf("\n%s driver, seeds 1-%d, until lost or day %d done\n", d.name, seeds, days);
        std::printf("seed  days won  day 1 quota met  day 1 cars left  cars passed  crashes  grass s  race s\n");
        int met = 0, third = 0;
        long overlaps = 0;
        std::vector<float> lo(static_cast<size_t>(days), 1e9f), hi(static_cast<size_t>(days), -1e9f);
        std::vector<int> won(static_cast<size_t>(days), 0);
        for (int s = 1; s <= seeds; ++s) {
            const Run r = race(data, static_cast<unsigned>(s), d.set, days);
            if (r.st.quotaFrame >= 0) ++met;
            // The day number goes one on also when a day is lost.
            const int wonDays = r.lost ? r.day - 2 : r.day - 1;
            if (wonDays >= 2) ++third;  // day 3 reached
            char when[32] = "-";
            if (r.st.quotaFrame >= 0) std::snprintf(when, sizeof when, "%.0f s", r.st.quotaFrame / 60.0);
            std::printf("%4d  %8d  %15s  %15d  %11ld  %7d  %7.1f  %6.0f\n", s, wonDays, when, r.st.dayOneLeft,
                        r.st.carsPassed, r.st.crashes, r.st.grassFrames / 60.0, r.st.raceFrames / 60.0);
            overlaps += r.overlapFrames;
            for (size_t k = 0; k < r.spare.size() && k < lo.size(); ++k) {
                lo[k] = std::min(lo[k], r.spare[k]);
                hi[k] = std::max(hi[k], r.spare[k]);
                ++won[k];
            }
        }
        std::printf("%s: day 1 quota met on %d of %d seeds, day 3 reached on %d of %d\n", d.name, met, seeds, third,
                    seeds);
        std::printf("%s: frames with drawn bodies overlapping (more than 0.05 both ways) and no crash: %ld\n", d.name,
                    overlaps);
        for (size_t k = 0; k < lo.size(); ++k)
            if (won[k] > 0)
                std::printf("  day %zu quota met on %d seeds, %.0f to %.0f s of the day to spare\n", k + 1, won[k],
                            lo[k], hi[k]);
    }
    return 0;
}
