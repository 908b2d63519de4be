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
void expectNoNaN(Engine& e) {
    for (SceneObject* o : e.scene()->objects()) {
        const Vec3 p = o->node.position(), s = o->node.scale();
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(s.x))
            << o->path();
    }
}
}  // namespace

TEST(BadInput, OddScreensTinyPortraitAndBackWhileRacingAndPaused) {
    auto e = makeEngine();
    load(*e, "PlayCarComum");
    press(*e, Key::W);
    steps(*e, 60);
    for (auto [w, h] : std::vector<std::pair<int, int>>{{1, 1}, {480, 800}, {1, 1}, {2560, 1080}, {1280, 720}}) {
        e->setScreenSize(w, h);
        steps(*e, 10);
        // The pause panel lays itself out for the screen of the moment.
        press(*e, Key::Escape);
        step(*e);
        release(*e, Key::Escape);
        steps(*e, 3);
        EXPECT_TRUE(GameControles::gamePausado) << w << "x" << h;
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
    for (int f = 0; f < 10; ++f) e->input.touchEvent(f, TouchPhase::Began, {80.0f * f, 10.0f + 12 * f});
    steps(*e, 5);
    EXPECT_EQ(e->input.touches().size(), 10u);
    for (int f = 0; f < 10; ++f) e->input.touchEvent(f, TouchPhase::Ended, {80.0f * f, 10.0f + 12 * f});
    step(*e);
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
    const fs::path dir = fs::path(::testing::TempDir()) / "ot-bad-assets";
    fs::remove_all(dir);
    fs::create_directories(dir / "scenes");
    fs::create_directories(dir / "assets/textures");
    fs::create_directories(dir / "assets/sounds");
    std::ofstream(dir / "assets/textures/broken.png") << "this is not a picture";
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
        std::ofstream(dir / "scenes/Bad.json") << c.scene;
        Engine e(dir.string());
        try {
            e.loadSceneNow("Bad");
            ADD_FAILURE() << c.scene;
        } catch (const SceneError& err) {
            const std::string msg = err.what();
            EXPECT_NE(msg.find(c.mention), std::string::npos) << msg;
            EXPECT_NE(msg.find("scenes/Bad.json"), std::string::npos) << msg;
            EXPECT_NE(msg.find("'A'"), std::string::npos) << msg;
        }
    }
}

TEST(CommandLine, HelpVersionBadFlagsBadScriptsAndAMissingDisplay) {
    const std::string bin = std::string(OT_BINARY_DIR) + "/overtake";
    const std::string script = ::testing::TempDir() + "/bad-script.txt";
    std::ofstream(script) << "0 key W down\n1 key W sideways\n";
    struct Case {
        std::string args;
        int status;
        const char* mention;
    } cases[] = {
        {"--bogus", 2, "unknown option '--bogus'"},
        {"--headless --frames lots", 2, "--frames"},
        {"--headless --scene Demo --input " + script, 2, "line 2"},
        {"--headless --scene ../../etc/passwd", 2, "bad scene name"},
        {"--headless --scene NoSuchScene --frames 1", 1, "scenes/NoSuchScene.json"},
        {"--scene Demo", 1, "no display"},
        {"--help", 0, "Usage: overtake [OPTION]..."},
        {"--version", 0, "overtake 0.1.0"},
    };
    for (auto& c : cases) {
        const std::string out = ::testing::TempDir() + "/bad-out.txt";
        const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY " + bin + " " + c.args + " > " + out + " 2>&1";
        const int rc = std::system(cmd.c_str());
        std::ifstream f(out);
        std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(WIFEXITED(rc)) << c.args;
        EXPECT_EQ(WEXITSTATUS(rc), c.status) << c.args << ": " << text;
        EXPECT_NE(text.find(c.mention), std::string::npos) << c.args << ": " << text;
    }
}
