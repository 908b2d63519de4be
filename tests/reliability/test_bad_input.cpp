// What players and their machines do to the game: odd screens, stalls, many fingers, key
// mashing, broken asset files. Each gets one clear message or is absorbed, never a crash.
#include "support/TestSupport.hpp"

#include "state/GameControles.hpp"
#include "track/PistaLines.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace ot;
using namespace ot::test;

namespace {
// Checks the three position axes but only the x of the scale; infinities fail as well as NaN. The
// ASSERT returns from this helper alone, at the first bad object, so the calling test carries on
// with its next step.
void expectNoNaN(Engine& e) {
    for (SceneObject* o : e.scene()->objects()) {
        const Vec3 p = o->node.position(), s = o->node.scale();
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(s.x)) << o->path();
    }
}
}  // namespace

TEST(BadInput, OddScreensTinyPortraitAndBackWhileRacingAndPaused) {
    auto e = makeEngine();
    load(*e, "PlayCarComum");
    press(*e, Key::W);
    steps(*e, 60);
    // The 1 × 1 size comes twice so that it is entered from the starting size and again from
    // portrait, and left once for a tall screen and once for a wide one.
    for (auto [w, h] : std::vector<std::pair<int, int>>{{1, 1}, {480, 800}, {1, 1}, {2560, 1080}, {1280, 720}}) {
        e->setScreenSize(w, h);
        steps(*e, 10);
        // The pause panel lays itself out for the screen of the moment.
        press(*e, Key::Escape);
        // One step with Escape down lets a game frame see the press before the release; the three
        // steps after it run with the pause on.
        step(*e);
        release(*e, Key::Escape);
        steps(*e, 3);
        EXPECT_TRUE(GameControles::gamePausado) << w << "x" << h;
        // The flag belongs to the class, not to this engine, so it would outlast the test if left
        // set. It is cleared here, and the time scale put back by hand, so that the next size
        // starts with the race running and its Escape pauses again.
        GameControles::gamePausado = false;
        e->time.setTimeScale(1);
        expectNoNaN(*e);
    }
    // Touches on a 1 × 1 screen.
    e->setScreenSize(1, 1);
    e->input.touchEvent(1, TouchPhase::Began, {0, 0});
    steps(*e, 3);
    expectNoNaN(*e);
}

TEST(BadInput, FrameTimesOfZeroAndAStallOfTwoSeconds) {
    auto e = makeEngine();
    load(*e, "PlayCarComum");
    press(*e, Key::W);
    // Zero and two seconds alternate so that each follows the other, and the ordinary 1/60 comes
    // last to show the race going on afterwards. A division by a zero frame time would leave an
    // infinity or a NaN, and a NaN stays in whatever sum it enters, so checking after each batch
    // of 30 is enough.
    for (float dt : {0.0f, 2.0f, 0.0f, 2.0f, 1.0f / 60}) {
        steps(*e, 30, dt);
        expectNoNaN(*e);
    }
    auto* track = find<PistaLines>(*e);
    ASSERT_NE(track, nullptr);
    EXPECT_TRUE(std::isfinite(track->Velo));
    EXPECT_GE(track->cenario, 0);
    EXPECT_LE(track->cenario, 16);
}

TEST(BadInput, TenFingersAndAHundredKeyPressesInOneFrame) {
    auto e = makeEngine(1, 800, 480);
    load(*e, "PlayCarComum");
    step(*e);
    // Ids 0 to 9 at distinct points inside the 800 × 480 screen: x runs from 0 to 720 and y from
    // 10 to 118.
    for (int f = 0; f < 10; ++f) e->input.touchEvent(f, TouchPhase::Began, {80.0f * f, 10.0f + 12 * f});
    steps(*e, 5);
    EXPECT_EQ(e->input.touches().size(), 10u);
    for (int f = 0; f < 10; ++f) e->input.touchEvent(f, TouchPhase::Ended, {80.0f * f, 10.0f + 12 * f});
    step(*e);
    // No step runs inside the loop, so all 100 changes land before the same frame. Even i presses
    // and odd i releases, wrapping round at Key::Count; key 0 goes down at i = 0, key 1 goes up at
    // i = 1.
    for (int i = 0; i < 100; ++i) {
        const Key k = static_cast<Key>(i % static_cast<int>(Key::Count));
        e->input.setKey(k, i % 2 == 0);
    }
    steps(*e, 5);
    e->input.releaseAll();
    steps(*e, 5);
    expectNoNaN(*e);
    EXPECT_TRUE(e->input.touches().empty());
}

TEST(BadInput, MissingOrCorruptAssetFilesFailWithOneMessageNamingTheFile) {
    namespace fs = std::filesystem;
    const TempFolder temp;
    const fs::path dir = temp.path();
    fs::create_directories(dir / "scenes");
    fs::create_directories(dir / "assets/textures");
    fs::create_directories(dir / "assets/sounds");
    std::ofstream(dir / "assets/textures/broken.png") << "this is not a picture";
    // RIFF at byte 0 and WAVE at byte 8 are where a real wave file has them, so a look at the tags
    // alone would accept this file; what follows is no valid chunk.
    std::ofstream(dir / "assets/sounds/broken.wav") << "RIFF....WAVEjunk";
    struct Case {
        const char* scene;
        const char* mention;
    } cases[] = {
        {R"({"objects":[{"name":"A","renderer":{"texture":"broken"}}]})", "broken.png"},
        {R"({"objects":[{"name":"A","audio":{"clip":"broken"}}]})", "broken.wav"},
        {R"({"objects":[{"name":"A","renderer":{"texture":"absent"}}]})", "absent"},
        {R"({"objects":[{"name":"A","audio":{"clip":"absent"}}]})", "absent"},
    };
    for (auto& c : cases) {
        // The stream is a temporary, so the file is written and closed before the engine opens it.
        // Each case overwrites the last one's scene and gets an engine of its own.
        std::ofstream(dir / "scenes/Bad.json") << c.scene;
        Engine e(dir.string());
        try {
            e.loadSceneNow("Bad");
            // Reached only when the load returns normally, which is itself the failure.
            ADD_FAILURE() << c.scene;
        } catch (const SceneError& err) {
            const std::string msg = err.what();
            EXPECT_NE(msg.find(c.mention), std::string::npos) << msg;
            EXPECT_NE(msg.find("scenes/Bad.json"), std::string::npos) << msg;
            EXPECT_NE(msg.find("'A'"), std::string::npos) << msg;
        }
    }
}

TEST(CommandLine, HelpVersionBadFlagsBadScriptsWriteFailuresAndAMissingDisplay) {
    const TempFolder dir;
    const std::string bin = std::string(OT_BINARY_DIR) + "/overtake";
    const std::string script = dir / "bad-script.txt";
    std::ofstream(script) << "0 key W down\n1 key W sideways\n";
    const std::string good = dir / "good.txt";
    std::ofstream(good) << "0 key W down\n";
    // The largest signed 64-bit number: it parses as an integer but lies far above the frame limit
    // of 1000000000.
    std::ofstream(dir / "frame.txt") << "9223372036854775807 key W down\n";
    // 2^32 + 1, which would turn into touch id 1 if it were cut to 32 bits.
    std::ofstream(dir / "touch.txt") << "0 touch 4294967297 began 10 10\n";
    std::ofstream(dir / "binary.txt") << "0 \x1b[31mred\x07 key W down\n";
    // A script far larger than any session: a sparse file, no disk used.
    { std::ofstream(dir / "huge.txt"); }
    std::filesystem::resize_file(dir / "huge.txt", 65LL * 1024 * 1024);
    struct Case {
        // Pasted unquoted into a shell command, so spaces separate the arguments.
        std::string args;
        // In this table 2 goes with a refused option or script, 1 with a run that could not load,
        // show or write something, and 0 with help and version.
        int status;
        std::string mention;
    } cases[] = {
        {"--bogus", 2, "unknown option '--bogus'"},
        {"--headless --frames lots", 2, "--frames"},
        {"--headless --dpi many", 2, "--dpi needs the screen density"},
        {"--headless --dpi 0", 2, "--dpi needs the screen density"},
        {"--headless --dpi nan", 2, "--dpi needs the screen density"},
        {"--headless --scene TelaPlay --input " + script, 2, "line 2"},
        {"--headless --scene ../../etc/passwd", 2, "bad scene name"},
        {"--headless --scene NoSuchScene --frames 1", 1, "scenes/NoSuchScene.json"},
        {"--scene TelaPlay --profile " + dir / "profile", 1, "no display"},
        {"--headless --frames 2 --record /dev/full", 1, "cannot write the recording '/dev/full'"},
        {"--headless --frames 2 --screenshot 1:/dev/full", 1, "cannot write screenshot '/dev/full'"},
        {"--headless --frames 2 --screenshot 5:" + dir / "late.png", 2, "past the last frame (1)"},
        {"--headless --frames 2 --screenshot 1:a.png --screenshot 1:b.png", 2, "two screenshots of frame 1"},
        {"--headless --frames 2 --input " + good + " --record " + good, 2, "would overwrite the script"},
        {"--headless --replay " + dir.path(), 2, "is not a file"},
        {"--headless --replay /dev/zero", 2, "is not a file"},
        {"--headless --input " + dir / "huge.txt", 2, "65 MB; scripts and recordings end at 64 MB"},
        {"--headless --input " + dir / "frame.txt", 2, "line 1: expected a frame number from 0 to 1000000000"},
        {"--headless --input " + dir / "touch.txt", 2, "bad touch id '4294967297'"},
        {"--headless --input " + dir / "binary.txt", 2, "'\\x1b[31mred\\x07'"},
        {"--headless --data " + dir / "nowhere", 1, "no scenes folder in the data folder '" + dir / "nowhere'"},
        {"--help", 0, "Usage: overtake [OPTION]..."},
        {"--version", 0, "overtake 0.1.0"},
        {"--headless=1 --frames 1", 2, "overtake: --headless takes no value (got '--headless=1')"},
        {"--help=x", 2, "--help takes no value"},
        {"--fullscreen=no", 2, "--fullscreen takes no value (got '--fullscreen=no')"},
        {"--headless --seed 1 --frames 1 --seed=2", 2, "overtake: --seed is given twice"},
        {"--headless --headless --frames 1", 2, "--headless is given twice"},
        {"--headless --frames 2 --record " + dir / "r1.rec" + " --record " + dir / "r2.rec", 2,
         "--record is given twice"},
        {"--headless --frames 2 --screenshot 1:/proc/version", 1,
         "cannot write /proc/version: no new file can be made in /proc"},
    };
    for (auto& c : cases) {
        const std::string out = dir / "out.txt";
        // Both display variables are removed so that the "no display" case gives the same result
        // on a desktop. The order of the redirections matters: stderr follows stdout into the file
        // only because stdout was redirected first.
        const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY " + bin + " " + c.args + " > " + out + " 2>&1";
        // The result is a wait status, not an exit code, hence the macros below. A crash shows up
        // either as not exited or as the shell's 128 plus the signal, such as 139 for a
        // segmentation fault, and neither matches the table.
        const int rc = std::system(cmd.c_str());
        std::ifstream f(out);
        std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(WIFEXITED(rc)) << c.args;
        EXPECT_EQ(WEXITSTATUS(rc), c.status) << c.args << ": " << text;
        EXPECT_NE(text.find(c.mention), std::string::npos) << c.args << ": " << text;
        // Matters most for binary.txt, whose raw escape byte must come back spelled out as the
        // four characters \x1b.
        EXPECT_EQ(text.find('\x1b'), std::string::npos) << "a terminal escape went through: " << c.args;
    }
}
