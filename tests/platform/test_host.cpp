// The hosts' shared frame step: game frames at 60 a second of real time whatever the
// display's refresh rate, and input that reaches the game frames it belongs to.
#include "app/App.hpp"
#include "app/FixedStep.hpp"
#include "app/Host.hpp"
#include "app/Recorder.hpp"
#include "support/TestSupport.hpp"

#include <cmath>
#include <random>
#include <sstream>
#include <vector>

using namespace ot;
using namespace ot::test;

namespace {

// Display intervals that add up to `total` seconds: a fixed rate, or a jittered mix.
std::vector<double> intervals(double rate, double total = 10.0) {
    std::vector<double> out;
    if (rate > 0) {
        const long n = std::lround(total * rate);
        out.assign(static_cast<size_t>(n), 1.0 / rate);
        return out;
    }
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> d(0.004, 0.045);
    double sum = 0;
    while (sum < total - 0.05) {
        out.push_back(d(rng));
        sum += out.back();
    }
    out.push_back(total - sum);
    return out;
}

// What the game saw of one key, frame by frame.
struct KeyLog {
    int held = 0, pressed = 0, released = 0;
};

}  // namespace

TEST(FixedStep, SameRaceAtEveryRefreshRate) {
    // W held for the whole race from the first refresh; the state after 10 s of real time.
    nlohmann::json reference;
    for (double rate : {60.0, 30.0, 120.0, 144.0, 0.0}) {
        auto e = makeEngine(3);
        load(*e, "PlayCarComum");
        Host host(*e);
        host.events.setKey(Key::W, true);
        int idle = 0;
        for (double dt : intervals(rate)) {
            host.refresh(dt);
            if (host.lastRefreshFrames() == 0) ++idle;
        }
        // One game frame at once, then one per 1/60 s.
        EXPECT_EQ(host.gameFrames(), 601) << rate << " Hz";
        if (rate > 60) EXPECT_GT(idle, 0) << rate << " Hz";  // refreshes with no game frame
        nlohmann::json state = dumpFrame(*e, host.gameFrames(), {});
        if (rate == 60.0) {
            reference = state;
        } else {
            EXPECT_EQ(state, reference) << (rate > 0 ? std::to_string(rate) + " Hz" : "jittered") << " differs";
        }
    }
    // The race moved: the throttle was held (the odometer counts, whatever the traffic did to the speed).
    EXPECT_GT(reference["globals"]["pontos"].get<int>(), 0);
}

TEST(FixedStep, CatchUpIsCappedAndTheRestDropped) {
    FixedStep clock;
    EXPECT_EQ(clock.advance(0), 1);  // the first refresh draws a game frame at once
    EXPECT_EQ(clock.advance(2.0), FixedStep::kMaxCatchUp);
    EXPECT_GT(clock.droppedSeconds(), 1.8);
    EXPECT_EQ(clock.advance(1.0 / 60.0), 1);  // back to one a refresh, no burst
    EXPECT_EQ(clock.advance(-5.0), 0);        // a clock that went back adds nothing
    EXPECT_EQ(clock.advance(std::nan("")), 0);
}

TEST(FixedStep, TapsHeldKeysTextAndClicksReachTheirGameFrames) {
    auto e = makeEngine();
    load(*e, "Demo");
    Host host(*e);
    KeyLog w;
    int texts = 0, clicks = 0, releases = 0;
    std::string typed;
    e->afterFrame = [&] {
        const Input& in = e->input;
        w.held += in.key(Key::W);
        w.pressed += in.keyDown(Key::W);
        w.released += in.keyUp(Key::W);
        if (!in.text().empty()) ++texts, typed += in.text();
        clicks += in.pointerPressed();
        releases += in.pointerReleased();
    };
    struct Case {
        double rate;
        double phase;  // seconds into the run when the tap starts
    };
    for (Case c : {Case{144, 0.100}, Case{144, 0.1035}, Case{120, 0.2}, Case{60, 0.05}, Case{30, 0.051}}) {
        w = {};
        const double dt = 1.0 / c.rate;
        double t = 0;
        bool down = false, up = false;
        for (int i = 0; i < 60; ++i) {
            // A 3 ms tap: down and up between two refreshes (or across one).
            if (!down && t + dt > c.phase) {
                host.events.setKey(Key::W, true);
                down = true;
                host.refresh(0.003);
                t += 0.003;
                host.events.setKey(Key::W, false);
                up = true;
                host.refresh(dt - 0.003);
                t += dt - 0.003;
                continue;
            }
            host.refresh(dt);
            t += dt;
        }
        ASSERT_TRUE(down && up);
        EXPECT_EQ(w.held, 1) << c.rate << " Hz at " << c.phase;
        EXPECT_EQ(w.pressed, 1) << c.rate << " Hz at " << c.phase;
        EXPECT_EQ(w.released, 1) << c.rate << " Hz at " << c.phase;
    }

    // A key held for 100 ms at 144 Hz: held in each game frame it spans.
    w = {};
    host.events.setKey(Key::W, true);
    for (int i = 0; i < 14; ++i) host.refresh(1.0 / 144);
    host.events.setKey(Key::W, false);
    for (int i = 0; i < 10; ++i) host.refresh(1.0 / 144);
    EXPECT_GE(w.held, 5);
    EXPECT_LE(w.held, 7);
    EXPECT_EQ(w.pressed, 1);
    EXPECT_EQ(w.released, 1);

    // Text and a click at 144 Hz, both inside one refresh with no game frame due.
    texts = clicks = releases = 0;
    typed.clear();
    host.events.addText("ação");
    host.events.setPointer(Vec2(10, 10));
    host.events.setPointerButton(true);
    host.events.setPointerButton(false);
    for (int i = 0; i < 20; ++i) host.refresh(1.0 / 144);
    EXPECT_EQ(texts, 1);
    EXPECT_EQ(typed, "ação");
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(releases, 1);
    e->afterFrame = nullptr;
}

TEST(FixedStep, AQuickTouchIsSeenDownThenUp) {
    // A finger down and up inside one game frame: began in one frame, ended in the next.
    auto e = makeEngine();
    load(*e, "Demo");
    Host host(*e);
    std::vector<TouchPhase> seen;
    e->afterFrame = [&] {
        for (const Touch& t : e->input.touches()) seen.push_back(t.phase);
    };
    host.refresh(1.0 / 144);
    host.events.touchEvent(4, TouchPhase::Began, Vec2(50, 50));
    host.events.touchEvent(4, TouchPhase::Ended, Vec2(50, 50));
    for (int i = 0; i < 10; ++i) host.refresh(1.0 / 144);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], TouchPhase::Began);
    EXPECT_EQ(seen[1], TouchPhase::Ended);
    e->afterFrame = nullptr;
}

TEST(FixedStep, ARecordingAt144HzReplaysHeadlessToTheSameRace) {
    const std::string path = ::testing::TempDir() + "/race-144.txt";
    nlohmann::json live;
    {
        auto e = makeEngine(5);
        load(*e, "PlayCarComum");
        Recorder rec;
        ASSERT_TRUE(rec.open(*e, path, 5));
        Host host(*e);
        for (int i = 0; i < 900; ++i) {
            if (i == 10) host.events.setKey(Key::W, true);
            if (i == 400) host.events.setKey(Key::A, true);
            if (i == 401) host.events.setKey(Key::A, false);  // a tap shorter than a game frame
            if (i == 600) host.events.setKey(Key::W, false);
            host.refresh(1.0 / 144);
        }
        live = dumpFrame(*e, host.gameFrames() - 1, {});
        rec.close();
    }
    auto e = makeEngine(99);
    Options opt;
    opt.headless = true;
    opt.scene = "PlayCarComum";
    opt.replayFile = path;
    DumpSpec::parse("last", opt.dump);
    std::ostringstream out, err;
    ASSERT_EQ(runHeadless(*e, opt, out, err), 0) << err.str();
    const nlohmann::json replayed = nlohmann::json::parse(out.str());
    EXPECT_EQ(replayed["frame"], live["frame"]);
    EXPECT_EQ(replayed["objects"], live["objects"]);
    EXPECT_EQ(replayed["globals"], live["globals"]);
}
