// The hosts' command-line side: input scripts read into game frames, the headless driver's
// dumps and flags, and a recorded session that replays to the same state.
#include "support/DemoComponents.hpp"
#include "support/TestSupport.hpp"

#include "app/App.hpp"
#include "app/InputScript.hpp"

#include <nlohmann/json.hpp>
#include <fstream>
#include <sstream>

using namespace ot;
using namespace ot::test;

// These tests drive the hosts' input and command-line code from text and check what comes out. The
// InputScript cases push script lines or raw touches into an Input and keep one order per game
// frame: events, finishEvents(), reads, endFrame(). The Headless cases fill an Options, hand it to
// runHeadless() with a fresh engine and parse the JSON written to a string stream. The replay test
// links two such runs through a file, so the recording run has to finish before the replaying one
// starts.
TEST(InputScript, HeldVersusReleasedAndTouchPhases) {
    // The lines are out of frame order (2 before 1, 5 before 4), so the checks below hold only if
    // each line acts in the frame it names. In the last line the # inside the word is text, while
    // the one after a space starts a comment.
    auto script = InputScript::parse(
        "# comment line\n"
        "0 key W down\n"
        "2 key W up   # trailing comment\n"
        "1 touch 3 began 10 20\n"
        "3 touch 3 moved 15 25\n"
        "5 touch 3 ended 15 25\n"
        "4 pointer 100 50 down\n"
        "6 text héllo#1 # a comment\n");
    Input in;
    std::vector<std::string> phases;
    struct Row {
        bool held, up;
    } keys[7];
    for (long f = 0; f < 7; ++f) {
        script.apply(f, in);
        in.finishEvents();
        keys[f] = {in.key(Key::W), in.keyUp(Key::W)};
        // A touch with no line of its own in a frame reads as stationary, as in frames 2 and 4.
        // The ended touch is still listed in frame 5 and gone in frame 6, so its last phase can be
        // seen once.
        phases.push_back(in.touches().empty() ? "-" : touchPhaseName(in.touches()[0].phase));
        if (f == 6) {
            EXPECT_EQ(in.text(), "héllo#1");
        }
        in.endFrame();
    }
    EXPECT_TRUE(keys[0].held && keys[1].held);
    EXPECT_FALSE(keys[2].held);
    EXPECT_TRUE(keys[2].up);  // released in the up frame
    EXPECT_FALSE(keys[3].up);
    EXPECT_EQ(phases, (std::vector<std::string>{"-", "began", "stationary", "moved", "stationary", "ended", "-"}));
}

TEST(InputScript, FirstTouchDrivesThePrimaryPointer) {
    Input in;
    in.touchEvent(1, TouchPhase::Began, {50, 60});
    in.touchEvent(2, TouchPhase::Began, {500, 600});
    in.finishEvents();
    EXPECT_TRUE(in.pointerHeld());
    EXPECT_EQ(in.pointerPosition(), Vec2(50, 60));
    in.endFrame();
    // Finger 2 is still down here, yet the pointer is released: it follows finger 1 and does not
    // jump to the other touch.
    in.touchEvent(1, TouchPhase::Ended, {50, 60});
    in.finishEvents();
    EXPECT_TRUE(in.pointerReleased());
    EXPECT_FALSE(in.pointerHeld());
    in.endFrame();
    in.finishEvents();
    EXPECT_EQ(in.touches().size(), 1u);  // finger 2 remains, now the first touch
}

TEST(InputScript, BadLinesAreRefusedWithTheirNumber) {
    for (auto [text, line] :
         std::vector<std::pair<std::string, std::string>>{{"0 key W down\nx key W down\n", "line 2"},
                                                          {"0 key Q down\n", "line 1"},
                                                          {"0 key W sideways\n", "line 1"},
                                                          {"\n\n0 touch 1 flying 1 2\n", "line 3"},
                                                          {"0 pointer 1\n", "line 1"},
                                                          {"0 jump\n", "line 1"},
                                                          {"-1 key W down\n", "line 1"}}) {
        try {
            InputScript::parse(text);
            ADD_FAILURE() << text;
        } catch (const std::runtime_error& e) {
            // Searching backwards from position 0 can match only at the start, so the message has
            // to begin with the line number.
            EXPECT_EQ(std::string(e.what()).rfind(line, 0), 0u) << e.what();
        }
    }
}

// ---- headless driver -----------------------------------------------------------------------

TEST(Headless, DumpRoundTrip) {
    auto e = makeEngine();
    Options o;
    o.headless = true;
    o.scene = "Demo";
    o.frames = 5;
    // Five frames are numbered 0 to 4, so this asks for the first and the last, and two dumps are
    // expected.
    ASSERT_TRUE(DumpSpec::parse("0,4", o.dump));
    std::ostringstream out, err;
    ASSERT_EQ(runHeadless(*e, o, out, err), 0) << err.str();
    std::istringstream lines(out.str());
    std::vector<nlohmann::json> dumps;
    // parse() throws on anything that is not JSON, so a stray message on the output stream would
    // fail the test.
    for (std::string l; std::getline(lines, l);) dumps.push_back(nlohmann::json::parse(l));
    ASSERT_EQ(dumps.size(), 2u);
    EXPECT_EQ(dumps[0]["frame"], 0);
    EXPECT_EQ(dumps[1]["frame"], 4);
    EXPECT_EQ(dumps[1]["scene"], "Demo");
    EXPECT_TRUE(dumps[1]["globals"].contains("desFator"));
    EXPECT_TRUE(dumps[1]["globals"].contains("Kmh"));
    nlohmann::json hub;
    // If no object has this path, hub stays null and the assertion after the loop stops the test
    // before its fields are read.
    for (auto& obj : dumps[1]["objects"])
        if (obj["path"] == "Hub") hub = obj;
    ASSERT_FALSE(hub.is_null());
    auto fields = hub["components"]["DemoHub"];
    EXPECT_EQ(fields["boxes"].size(), 4u);
    EXPECT_EQ(fields["boxes"][2], "Row/Box2");
    EXPECT_EQ(fields["molde"], "DemoThing");
    // The dumped fields load back into the same component.
    std::string text =
        R"({"objects":[{"name":"Row","children":[{"name":"Box{i}","repeat":4}]},
        {"name":"Hub","components":[)" +
        nlohmann::json{
            {"type", "DemoHub"}, {"boxes", fields["boxes"]}, {"first", fields["first"]}, {"speed", fields["speed"]}}
            .dump() +
        "]}]}";
    auto e2 = makeEngine();
    loadText(*e2, text);
    auto* hub2 = find<DemoHub>(*e2);
    // The reference was dumped as a path string; here it has been resolved again to an object of
    // the second engine's own scene.
    EXPECT_EQ(hub2->boxes[2]->object()->path(), "Row/Box2");
    EXPECT_FLOAT_EQ(hub2->speed, 0.5f);
}

TEST(Headless, FlagsAndDumpSpecs) {
    DumpSpec d;
    EXPECT_TRUE(DumpSpec::parse("every:10", d));
    // With a step of 10, frame 20 is wanted and 21 is not. The second argument matters for "last",
    // which wants frame 99 when that argument is 99.
    EXPECT_TRUE(d.wants(20, 100));
    EXPECT_FALSE(d.wants(21, 100));
    EXPECT_TRUE(DumpSpec::parse("last", d));
    EXPECT_TRUE(d.wants(99, 99));
    for (const char* bad : {"every:0", "sometimes", "1,,2", "-3"}) EXPECT_FALSE(DumpSpec::parse(bad, d)) << bad;
    struct {
        std::vector<std::string> args;
        bool ok;
    } cases[] = {
        {{"--headless", "--scene", "Demo", "--frames", "10", "--dt", "0.02", "--seed", "9", "--screen", "800x480"},
         true},
        {{"--bogus"}, false},
        {{"--frames", "ten"}, false},
        {{"--screen", "800by480"}, false},
        {{"--scene", "../x"}, false},
        {{"--screenshot", "5:x.png"}, false},  // needs --headless
    };
    for (auto& c : cases) {
        // The first entry stands for the program name, so the real flags start at index 1. The
        // pointers borrow from c.args, which outlives this vector.
        std::vector<char*> argv{const_cast<char*>("overtake")};
        for (auto& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
        Options o;
        std::string err;
        EXPECT_EQ(parseOptions(static_cast<int>(argv.size()), argv.data(), o, err), c.ok) << c.args[0] << " " << err;
    }
}

TEST(Headless, RecordedSessionReplaysToTheSameState) {
    const ot::test::TempFolder dir;
    const std::string input = dir / "session.txt", rec = dir / "session.rec";
    {
        std::ofstream f(input);
        f << "0 dt 0.02\n1 key W down\n3 touch 1 began 10 10\n5 pointer 20 30 down\n6 dt 0.05\n7 key W up\n8 touch 1 ended 10 10\n";
    }
    auto run = [&](Options o) {
        auto e = makeEngine();
        o.headless = true;
        o.scene = "Demo";
        DumpSpec::parse("last", o.dump);
        std::ostringstream out, err;
        EXPECT_EQ(runHeadless(*e, o, out, err), 0) << err.str();
        auto j = nlohmann::json::parse(out.str());
        // The log is dropped from both results, so only the rest of the dump has to match.
        j.erase("log");
        return j;
    };
    Options a;
    a.frames = 12;
    a.seed = 77;
    a.inputFile = input;
    a.recordFile = rec;
    const auto recorded = run(a);
    Options b;
    b.replayFile = rec;  // seed and frame count come from the recording
    const auto replayed = run(b);
    // Twelve frames end at number 11. Nothing in b asks for twelve, so this shows the count was
    // read from the recording.
    EXPECT_EQ(replayed["frame"], 11);
    EXPECT_EQ(recorded, replayed);
    std::ifstream f(rec);
    std::stringstream ss;
    ss << f.rdbuf();
    EXPECT_NE(ss.str().find("0 seed 77"), std::string::npos);
    // 0.05 has no exact float; the nearest is about 0.0500000007. Nine significant digits are
    // enough to read the same float back, where a plain "0.05" would hide a difference in
    // precision.
    EXPECT_NE(ss.str().find("6 dt 0.0500000007"), std::string::npos);
}
