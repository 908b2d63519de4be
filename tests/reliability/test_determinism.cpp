// The same seed and the same input give the same race, frame for frame, on every build of
// the game. Two seeded races of 3000 frames (50 s) with traffic, driven by the autopilot
// (the good driver on day 1 from its morning, the human-like one on a late day from dusk
// into the night: passes, lane changes, braking, crashes), fold the whole state of every third of a second into one
// hash, stored below: a change to any value the race uses (a rule, a field of a scene or a prefab, what the dump shows)
// changes it, even one that only lives in the cars of a few seconds.
//
// When a change is meant to change the race, the test fails and prints the new hash:
// check that the change is the intended one, then put the printed hash in kExpected. Any
// other failure is a real fault: the game no longer replays its recordings.
#include "support/TestSupport.hpp"

#include "autopilot/Autopilot.hpp"
#include "cars/CarBehaviour.hpp"
#include "cars/CarOponent.hpp"
#include "track/PistaLines.hpp"

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

using namespace ot;
using namespace ot::test;

namespace {

constexpr std::uint64_t kExpected = 0x766408fdbff3b643ull;

constexpr long kFrames = 3000;
constexpr long kEvery = 20;  // frames between two folded states (a third of a second)

struct Fnv {
    std::uint64_t h = 1469598103934665603ull;
    void add(const std::string& s) {
        for (unsigned char c : s) {
            h ^= c;
            h *= 1099511628211ull;
        }
    }
};

struct Race {
    unsigned seed;
    int day;  // the day the race runs on
    int phase;  // the phase of the day it starts in, and the seconds left of it
    float phaseLeft;
    bool humanLike;  // the driver
};

struct Folded {
    std::uint64_t hash = 0;
    bool ran = false;  // still racing at the last frame
    int carsSeen = 0;  // opponents that took the road
    int coloursSeen = 0;  // how many of an opponent's eight colours were on the road
};

// Runs a race and folds the state of every kEvery-th frame (and the last) into `into`.
Folded run(const Race& r, Fnv& into) {
    Folded out;
    auto e = makeEngine(r.seed);
    load(*e, "PlayCarComum");
    autopilot::Autopilot pilot(r.humanLike ? autopilot::Autopilot::humanLike() : autopilot::Autopilot::good());
    pilot.drive(*e);
    step(*e);  // started: the day and the phase set now stay set
    auto* car = find<CarBehaviour>(*e);
    auto* track = find<PistaLines>(*e);
    if (!car || !track) return out;
    car->nFase = r.day;
    track->cenario = r.phase;
    track->timeMudaTempo = r.phaseLeft;
    std::set<const CarOponent*> before, now;
    bool seen[8] = {};
    for (long f = 1; f < kFrames; ++f) {
        pilot.drive(*e);
        step(*e);
        now.clear();
        e->scene()->visit([&](SceneObject& o) {
            auto* op = o.get<CarOponent>();
            if (!op || o.removed()) return;
            now.insert(op);
            if (!before.count(op)) ++out.carsSeen;
            const Color palette[8] = {op->c1, op->c2, op->c3, op->c4, op->c5, op->c6, op->c7, op->c8};
            for (int i = 0; i < 8; ++i)
                if (op->cor == palette[i]) seen[i] = true;
        });
        before.swap(now);
        if (f % kEvery == 0 || f == kFrames - 1) {
            nlohmann::json state = dumpFrame(*e, f, {});
            state.erase("log");
            into.add(state.dump());
        }
    }
    for (bool s : seen) out.coloursSeen += s;
    out.ran = e->scene() && e->scene()->name() == "PlayCarComum";
    out.hash = into.h;
    return out;
}

const Race kRaces[] = {
    {20261224, 1, 1, 17.0f, false},  // day 1 from its morning
    {20270103, 11, 12, 2.0f, true},  // a late day's traffic, from dusk into the night's headlights
};

std::uint64_t foldAll(std::vector<Folded>* each = nullptr) {
    Fnv h;
    for (const Race& r : kRaces) {
        Folded f = run(r, h);
        if (each) each->push_back(f);
    }
    return h.h;
}

}  // namespace

TEST(Determinism, SeededRacesWithTrafficFoldIntoTheStoredHash) {
    std::vector<Folded> each;
    const std::uint64_t h = foldAll(&each);
    ASSERT_EQ(each.size(), std::size(kRaces));
    for (std::size_t i = 0; i < each.size(); ++i) {
        SCOPED_TRACE("race on day " + std::to_string(kRaces[i].day));
        EXPECT_TRUE(each[i].ran) << "the race ended early";
        // Not blind: the hashed frames hold traffic of every colour an opponent can have.
        EXPECT_GE(each[i].carsSeen, 20);
        EXPECT_EQ(each[i].coloursSeen, 8) << "opponent colours seen on the road";
    }
    char shown[32];
    std::snprintf(shown, sizeof shown, "0x%016llxull", static_cast<unsigned long long>(h));
    EXPECT_EQ(h, kExpected) << "the races' folded state has hash " << shown
                            << "; if the change was meant to change the race, store it in kExpected";
    // And twice in one process: nothing carries over from one engine to the next.
    EXPECT_EQ(foldAll(), h);
}
