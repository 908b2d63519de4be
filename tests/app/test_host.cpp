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
        const double dt = d(rng);
        if (FixedStep::snapped(dt) != dt) continue;  // vsync snapping is tested on its own
        out.push_back(dt);
        sum += out.back();
    }
    out.push_back(total - sum);
    return out;
}

// Where one object is drawn, render by render.
struct PlaceRecorder final : RenderBackend {
    std::string path;
    std::vector<Vec3> drawn;
    void render(Scene& scene, Gui*) override {
        if (SceneObject* o = scene.find(path)) drawn.push_back(o->node.position());
    }
    int drawCalls() const override { return 0; }
};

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
        // Drawn every refresh, blended above 75 Hz: drawing never changes the state.
        PlaceRecorder drawn;
        e->setRenderer(&drawn);
        Host host(*e);
        host.events.setKey(Key::W, true);
        int idle = 0;
        for (double dt : intervals(rate)) {
            host.refresh(dt);
            if (host.lastRefreshFrames() == 0) ++idle;
        }
        // One game frame at once, then one per 1/60 s.
        EXPECT_EQ(host.gameFrames(), 601) << rate << " Hz";
        if (rate > 60) {
            EXPECT_GT(idle, 0) << rate << " Hz";  // refreshes with no game frame
        }
        nlohmann::json state = dumpFrame(*e, host.gameFrames(), {});
        if (rate == 60.0) {
            reference = state;
        } else {
            EXPECT_TRUE(state == reference) << (rate > 0 ? std::to_string(rate) + " Hz" : "jittered") << " differs";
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
    EXPECT_EQ(clock.advance(-5.0), 0);  // a clock that went back adds nothing
    EXPECT_EQ(clock.advance(std::nan("")), 0);
}

TEST(FixedStep, VsyncJitterNearSixtyHertzGivesOneGameFrameARefresh) {
    // A 60 Hz display whose intervals wobble by 0.15 ms, and a 59.94 Hz one: never a
    // refresh with no game frame followed by one with two, whatever the phase.
    for (double base : {1.0 / 60.0, 1.0 / 59.94, 1.0 / 120.0}) {
        FixedStep clock;
        clock.advance(0);  // a game frame just ran: the phase is right at the edge of a step
        std::mt19937 rng(3);
        std::uniform_real_distribution<double> wobble(-0.00015, 0.00015);
        int none = 0, two = 0;
        for (int i = 0; i < 2000; ++i) {
            const int n = clock.advance(base + wobble(rng));
            none += n == 0;
            two += n >= 2;
        }
        if (base > 0.01) {
            EXPECT_EQ(none, 0) << 1 / base << " Hz";
            EXPECT_EQ(two, 0) << 1 / base << " Hz";
        } else {
            EXPECT_EQ(none, 1000);  // 120 Hz: every other refresh, like clockwork
        }
    }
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
    const ot::test::TempFolder dir;
    const std::string path = dir / "race-144.txt";
    nlohmann::json live;
    {
        auto e = makeEngine(5);
        load(*e, "PlayCarComum");
        Recorder rec;
        std::string error;
        SessionHeader header;
        header.version = gameVersion();
        header.seed = 5;
        ASSERT_TRUE(rec.open(*e, path, header, error)) << error;
        Host host(*e);
        for (int i = 0; i < 900; ++i) {
            if (i == 10) host.events.setKey(Key::W, true);
            if (i == 400) host.events.setKey(Key::A, true);
            if (i == 401) host.events.setKey(Key::A, false);  // a tap shorter than a game frame
            if (i == 600) host.events.setKey(Key::W, false);
            host.refresh(1.0 / 144);
        }
        live = dumpFrame(*e, host.gameFrames() - 1, {});
        ASSERT_TRUE(rec.close(error)) << error;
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

TEST(FixedStep, AFastDisplayDrawsMovingThingsBetweenTheirGameFramePlaces) {
    auto e = makeEngine(3);
    load(*e, "PlayCarComum");
    PlaceRecorder drawn;
    drawn.path = "Car";  // the player's car, throttle held
    e->setRenderer(&drawn);
    Host host(*e);
    host.events.setKey(Key::W, true);
    // The car's place as loaded, then after each game frame.
    std::vector<Vec3> gameFrame{e->scene()->find("Car")->node.position()};
    e->afterFrame = [&] {
        if (SceneObject* o = e->scene()->find("Car")) gameFrame.push_back(o->node.position());
    };
    host.refresh(0);  // the first refresh: the first game frame at once
    for (int i = 0; i < 144 * 6; ++i) host.refresh(1.0 / 144);
    e->afterFrame = nullptr;
    ASSERT_EQ(drawn.drawn.size(), 144u * 6 + 1);
    // Every refresh draws a new place while the car moves (a game frame on only about
    // every other refresh), each on the way between two game-frame places.
    int repeats = 0, outside = 0;
    for (size_t i = 1; i < drawn.drawn.size(); ++i) repeats += drawn.drawn[i] == drawn.drawn[i - 1];
    for (const Vec3& p : drawn.drawn) {
        float best = 1e9f;
        for (size_t k = 1; k < gameFrame.size(); ++k) {
            const Vec3 a = gameFrame[k - 1], b = gameFrame[k];
            const float t = glm::clamp(glm::dot(p - a, b - a) / std::max(glm::dot(b - a, b - a), 1e-12f), 0.0f, 1.0f);
            best = std::min(best, glm::length(a + t * (b - a) - p));
        }
        outside += best > 1e-5f;
    }
    EXPECT_LT(repeats, static_cast<int>(drawn.drawn.size()) / 4) << "refreshes that drew the car where it was before";
    EXPECT_EQ(outside, 0) << "places off the car's path";

    // At 60 Hz each refresh draws the game frame's state as it is.
    auto e2 = makeEngine(3);
    load(*e2, "PlayCarComum");
    PlaceRecorder at60;
    at60.path = "Car";
    e2->setRenderer(&at60);
    Host host60(*e2);
    host60.events.setKey(Key::W, true);
    std::vector<Vec3> frames60;
    e2->afterFrame = [&] {
        if (SceneObject* o = e2->scene()->find("Car")) frames60.push_back(o->node.position());
    };
    host60.refresh(0);
    for (int i = 0; i < 60 * 4; ++i) host60.refresh(1.0 / 60);
    e2->afterFrame = nullptr;
    EXPECT_FALSE(frames60.empty());
    EXPECT_EQ(at60.drawn, frames60);
}
