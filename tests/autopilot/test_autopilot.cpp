// The autopilot drives through the player's keys alone, hands the car back to a player, and
// the menu's idle timer runs the demo race that any input ends.
#include "support/TestSupport.hpp"

#include "app/App.hpp"
#include "autopilot/Autopilot.hpp"
#include "autopilot/Demo.hpp"
#include "autopilot/Takeover.hpp"
#include "cars/CarBehaviour.hpp"
#include "cars/CarOponent.hpp"
#include "platform/Dump.hpp"
#include "state/GameControles.hpp"
#include "state/Recordes.hpp"
#include "track/PistaLines.hpp"

#include <sstream>
#include <string>
#include <vector>

using namespace ot;
using namespace ot::test;

namespace {
// One press or release. Events are stored in the order they came, so their frame numbers never go
// down, and the replay below relies on that.
struct KeyEvent {
    long frame;
    Key key;
    bool down;
};

// Sees every key the driver presses, frame by frame.
struct KeyLog : InputListener {
    // The listener has no clock of its own: the test sets this before each frame's input. A test
    // that only asks whether keys came at all can leave it at 0.
    long frame = 0;
    std::vector<KeyEvent> keys;
    int other = 0;
    void onKey(Key k, bool down) override { keys.push_back({frame, k, down}); }
    void onPointer(Vec2) override { ++other; }
    void onPointerButton(bool) override { ++other; }
    void onTouch(int, TouchPhase, Vec2) override { ++other; }
    void onText(std::string_view) override { ++other; }
};

// The race as a player would judge it, frame by frame.
std::string raceState(Engine& e) {
    auto* pista = find<PistaLines>(e);
    auto* car = find<CarBehaviour>(e);
    // Once the race objects are gone the scene's name stands in for them, so two runs can still be
    // compared after a change of scene.
    if (!pista || !car) return e.scene()->name();
    // Floating-point values are printed with six decimals, so a smaller difference shows only once
    // it has grown.
    std::string s = std::to_string(pista->Velo) + " " + std::to_string(car->node().position().x) + " " +
                    std::to_string(car->nCars) + " " + std::to_string(car->pauseBatida) + " " +
                    std::to_string(count<CarOponent>(e));
    return s;
}
}  // namespace

TEST(Autopilot, DrivesOnlyThroughTheLogicalKeys) {
    // The pilot drives a race; a second race of the same seed gets only the keys it pressed,
    // at the same frames. Had the pilot written anything else, the two would part.
    const long frames = 60 * 40;
    std::vector<std::string> driven, replayed;
    KeyLog log;
    {
        // The same seed as in the second run below. With another one the two races could differ
        // even with the same keys.
        auto e = makeEngine(7);
        load(*e, "PlayCarComum");
        e->input.listener = &log;
        autopilot::Autopilot pilot;
        for (long f = 0; f < frames; ++f) {
            // The frame is set before the pilot acts, and the pilot acts before the step. The
            // replay sends its keys at that same point; sending them after the step would shift
            // every key by a frame.
            log.frame = f;
            pilot.drive(*e);
            step(*e);
            driven.push_back(raceState(*e));
        }
        e->input.listener = nullptr;
        EXPECT_GT(pilot.stats().carsPassed, 20);
    }
    EXPECT_EQ(log.other, 0) << "no pointer, touch or text";
    for (const KeyEvent& k : log.keys)
        EXPECT_TRUE(k.key == Key::W || k.key == Key::S || k.key == Key::A || k.key == Key::D) << keyName(k.key);
    ASSERT_GT(log.keys.size(), 20u);
    {
        auto e = makeEngine(7);
        load(*e, "PlayCarComum");
        size_t next = 0;
        for (long f = 0; f < frames; ++f) {
            // Sends all the events of this frame and leaves the cursor at the first later one.
            // With events at frames 5, 5 and 9, frame 5 sends two and the third waits for frame 9.
            for (; next < log.keys.size() && log.keys[next].frame == f; ++next)
                e->input.setKey(log.keys[next].key, log.keys[next].down);
            step(*e);
            replayed.push_back(raceState(*e));
        }
    }
    ASSERT_EQ(driven.size(), replayed.size());
    // Stops at the first frame that differs, which is where to look for the cause; later frames
    // would only repeat it.
    for (size_t f = 0; f < driven.size(); ++f) ASSERT_EQ(driven[f], replayed[f]) << "frame " << f;
}

TEST(Autopilot, APlayersKeyClickTouchOrPadButtonTakesTheCarBack) {
    struct Case {
        const char* what;
        void (*act)(Input&);
        bool handsBack;
    } cases[] = {
        {"a key", [](Input& in) { in.setKey(Key::Space, true); }, true},
        {"a steering key", [](Input& in) { in.setKey(Key::Left, true); }, true},
        {"a pad button", [](Input& in) { in.setKey(Key::PadA, true); }, true},
        {"a click", [](Input& in) { in.setPointerButton(true); }, true},
        {"a touch",
         [](Input& in) {
             in.touchEvent(3, TouchPhase::Began, {10, 10});
         },
         true},
        {"the mouse moving",
         [](Input& in) {
             in.setPointer({300, 200});
         },
         false},
    };
    for (const Case& c : cases) {
        auto e = makeEngine(3);
        load(*e, "PlayCarComum");
        // The pilot gets the engine once and then drives during the plain steps below, with no
        // call from the test. It is declared after the engine, so it is destroyed first.
        autopilot::Takeover pilot(*e, autopilot::Autopilot::good(), true);
        steps(*e, 120);
        auto* pista = find<PistaLines>(*e);
        ASSERT_GT(pista->Velo, 0.2f) << "it drives";
        ASSERT_TRUE(pilot.driving());
        // The input needs one step to take effect, so the state is read only after it. The same
        // check serves both outcomes: moving the mouse must leave the pilot driving.
        c.act(e->input);
        step(*e);
        EXPECT_EQ(!pilot.driving(), c.handsBack) << c.what;
        if (!c.handsBack) continue;
        // Its keys are let go, and it presses none from now on.
        for (Key k : {Key::W, Key::S, Key::A, Key::D}) EXPECT_FALSE(e->input.physicalKey(k)) << c.what;
        KeyLog after;
        e->input.listener = &after;
        steps(*e, 120);
        // The log dies at the end of this pass, before the engine does, so the engine must not
        // keep a pointer to it.
        e->input.listener = nullptr;
        EXPECT_TRUE(after.keys.empty()) << c.what;
    }
    // Headless runs keep driving whatever the input says.
    auto e = makeEngine(3);
    load(*e, "PlayCarComum");
    // The last argument is the only change from the cases above: the same Space key that took the
    // car back there has no effect here.
    autopilot::Takeover pilot(*e, autopilot::Autopilot::good(), false);
    steps(*e, 10);
    e->input.setKey(Key::Space, true);
    steps(*e, 10);
    EXPECT_TRUE(pilot.driving());
}

TEST(Demo, AQuietMenuStartsTheDemoRaceAndAnyInputEndsIt) {
    auto e = makeEngine(4);
    GameControles::maxKmh = 123;  // a top speed the player reached earlier
    GameControles::pontos = 456;
    load(*e, "TelaPlay");
    // Input on the menu starts the wait again.
    steps(*e, 60 * 20);
    e->input.setPointer({400, 300});
    // Forty seconds have passed by now, but only twenty since the pointer moved, so the menu is
    // still up. The next 602 frames bring the quiet time to 1802 frames, just past the 1800 that
    // make 30 seconds.
    steps(*e, 60 * 20);
    EXPECT_EQ(e->scene()->name(), "TelaPlay");
    EXPECT_FALSE(DemoState::running);
    steps(*e, 60 * 10 + 2);
    ASSERT_EQ(e->scene()->name(), "PlayCarComum") << "30 s without input";
    EXPECT_TRUE(DemoState::running);
    EXPECT_TRUE(DemoState::notThePlayers());
    steps(*e, 60 * 5);
    auto* pista = find<PistaLines>(*e);
    ASSERT_NE(pista, nullptr);
    EXPECT_GT(pista->Velo, 0.3f) << "the autopilot drives";
    SceneObject& sign = object(*e, "CamMan/Camera/DemoSign");
    EXPECT_TRUE(sign.renderer->enabled);
    EXPECT_EQ(sign.renderer->material.texture->name, "demo_en");
    e->input.setKey(Key::Return, true);
    step(*e);
    EXPECT_EQ(e->scene()->name(), "TelaPlay");
    EXPECT_FALSE(DemoState::running);
    // The demo's odometer and speed never reach the results.
    EXPECT_EQ(GameControles::maxKmh, 123);
    EXPECT_EQ(GameControles::pontos, 456);
    // Let go of the key so that the second wait starts with nothing held.
    e->input.setKey(Key::Return, false);
    step(*e);

    // In Portuguese the sign says so; a lost demo race goes back to the menu, not to the
    // game-over screen; the player's own race shows no sign.
    GameControles::Ingles = false;
    GameControles::Portugues = true;
    steps(*e, 60 * 31);
    ASSERT_EQ(e->scene()->name(), "PlayCarComum");
    step(*e);
    EXPECT_EQ(object(*e, "CamMan/Camera/DemoSign").renderer->material.texture->name, "demo_pt");
    pista = find<PistaLines>(*e);
    // These values bring the race to its end within three steps, with five cars still to pass,
    // which makes it a loss.
    pista->cenario = 16;
    pista->timeMudaTempo = 0.001f;
    find<CarBehaviour>(*e)->nCars = 5;
    steps(*e, 3);
    EXPECT_EQ(e->scene()->name(), "TelaPlay");
    EXPECT_FALSE(DemoState::running);
    // Loaded directly and not by the menu's timer, so it counts as the player's own race.
    load(*e, "PlayCarComum");
    steps(*e, 2);
    EXPECT_FALSE(object(*e, "CamMan/Camera/DemoSign").renderer->enabled);
    EXPECT_FALSE(DemoState::notThePlayers());
}

TEST(Autopilot, TheHeadlessDriverRunsTheRaceWithIt) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        const char* scene;
    } cases[] = {
        {{"--headless", "--autopilot"}, true, "PlayCarComum"},  // the race, unless told otherwise
        {{"--autopilot", "--scene", "TelaPlay"}, true, "TelaPlay"},
        {{"--autopilot", "--replay", "x.txt"}, false, ""},  // a recording holds its own keys
    };
    for (auto& c : cases) {
        // The first entry is the program's name, as in a real argv. The others point into the
        // case's own strings, which outlive the call; the casts are there because the parser takes
        // plain char pointers.
        std::vector<char*> argv{const_cast<char*>("overtake")};
        for (auto& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
        Options o;
        std::string err;
        ASSERT_EQ(parseOptions(static_cast<int>(argv.size()), argv.data(), o, err), c.ok) << err;
        if (c.ok) {
            EXPECT_TRUE(o.autopilot);
            EXPECT_EQ(o.scene, c.scene);
        }
    }
    auto e = makeEngine(2);
    Options o;
    o.headless = o.autopilot = true;
    o.scene = "PlayCarComum";
    // Twenty seconds make 1200 frames, counted from 0, so the last one dumped is number 1199,
    // which the final check looks for.
    o.frames = 60 * 20;
    o.dump.mode = DumpSpec::Last;
    std::ostringstream out, err;
    ASSERT_EQ(runHeadless(*e, o, out, err), 0) << err.str();
    auto* car = find<CarBehaviour>(*e);
    ASSERT_NE(car, nullptr);
    EXPECT_LT(car->nCars, 140) << "it overtook cars";
    EXPECT_GT(find<PistaLines>(*e)->Velo, 0.5f);
    EXPECT_NE(out.str().find("\"frame\":1199"), std::string::npos);
}

TEST(Demo, NeitherTheDemoNorTheAutopilotsRaceRaisesTheRecords) {
    auto e = makeEngine(5);
    Recordes::resetDefaults();
    load(*e, "TelaPlay");
    step(*e);
    GameControles::pontos = 900;
    GameControles::fase = 4;
    struct Case {
        const char* who;
        bool demo, pilot, counts;
    } cases[] = {
        {"the demo", true, false, false}, {"--autopilot", false, true, false}, {"the player", false, false, true}};
    // The order matters: the player's race raises the distance to 900, and a case run after it
    // would no longer find the 0 it expects. Both flags are set afresh each time, so nothing
    // carries over from the case before.
    for (const Case& c : cases) {
        DemoState::running = c.demo;
        DemoState::pilotDrove = c.pilot;
        EXPECT_EQ(Recordes::fimDaCorrida(*e, true), c.counts) << c.who;
        EXPECT_EQ(Recordes::distancia, c.counts ? 900 : 0) << c.who;
    }
    // The flags and records are static and outlive the engine, so they are put back for the tests
    // that follow in this program.
    DemoState::running = DemoState::pilotDrove = false;
    Recordes::resetDefaults();
}

TEST(Autopilot, DodgingMeetsDayOneAndHoldingTheThrottleInOneLaneLosesIt) {
    // With hit boxes the size of what is drawn, traffic has to be driven round: the good
    // driver meets the first day's quota well inside the day, one that keeps its lane with the
    // throttle held does not.
    struct Case {
        autopilot::Settings set;
        bool meets;
    } cases[] = {{autopilot::Autopilot::good(), true}, {autopilot::Autopilot::neverDodging(), false}};
    for (const Case& c : cases) {
        auto e = makeEngine(3);
        load(*e, "PlayCarComum");
        autopilot::Autopilot pilot(c.set);
        auto* car = find<CarBehaviour>(*e);
        ASSERT_NE(car, nullptr);
        for (long f = 0; f < 60L * 240 && e->scene()->name() == "PlayCarComum" && car->nFase == 1; ++f) {
            pilot.drive(*e);
            step(*e);
            if (pilot.stats().quotaFrame >= 0) break;
        }
        EXPECT_EQ(pilot.stats().quotaFrame >= 0, c.meets) << (c.set.dodges ? "the good driver" : "never dodging");
        if (!c.meets) {
            EXPECT_GT(pilot.stats().crashes, 10) << "it ran into the traffic";
        }
    }
}
