// The same seed and the same input give the same race, frame for frame, on every build of
// the game: a seeded race of 3000 frames (50 s: throttle, steering both ways, crashes,
// passes, the first phases of the day) ends in a state whose hash is stored below.
//
// When a change is meant to change the race (a rule, a scene's data, a field the dump
// shows), the test fails and prints the new hash: check that the change is the intended
// one, then put the printed hash in kExpected. Any other failure is a real fault: the
// game no longer replays its recordings.
#include "support/TestSupport.hpp"

#include <cstdint>
#include <cstdio>

using namespace ot;
using namespace ot::test;

namespace {

constexpr std::uint64_t kExpected = 0x1bc46f541a63d5b2ull;

std::uint64_t fnv1a(const std::string& s) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// Throttle held; steering left and right in turn, each for half a second every two.
void scriptedInput(Engine& e, long frame) {
    if (frame == 0) press(e, Key::W);
    const long t = frame % 120;
    if (t == 30) press(e, (frame / 120) % 2 ? Key::A : Key::D);
    if (t == 60) {
        release(e, Key::A);
        release(e, Key::D);
    }
}

std::uint64_t raceHash(long frames, std::string* finalState = nullptr) {
    auto e = makeEngine(20261224);
    load(*e, "PlayCarComum");
    for (long f = 0; f < frames; ++f) {
        scriptedInput(*e, f);
        step(*e);
    }
    nlohmann::json state = dumpFrame(*e, frames - 1, {});
    state.erase("log");
    const std::string text = state.dump();
    if (finalState) *finalState = text;
    return fnv1a(text);
}

}  // namespace

TEST(Determinism, ASeededRaceEndsInTheStoredState) {
    std::string state;
    const std::uint64_t h = raceHash(3000, &state);
    EXPECT_NE(state.find("\"scene\":\"PlayCarComum\""), std::string::npos) << "the race ended early";
    char shown[32];
    std::snprintf(shown, sizeof shown, "0x%016llxull", static_cast<unsigned long long>(h));
    EXPECT_EQ(h, kExpected) << "the race's state after 3000 frames has hash " << shown
                            << "; if the change was meant to change the race, store it in kExpected";
    // And twice in one process: nothing carries over from one engine to the next.
    EXPECT_EQ(raceHash(3000), h);
}
