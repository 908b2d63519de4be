// Settings and records kept between runs: written whole, read back, never lost, never fatal.
#include "dashboard/HudFixture.hpp"
#include "support/TestSupport.hpp"

#include "dashboard/PainelRecordes.hpp"
#include "platform/Kept.hpp"
#include "platform/Services.hpp"
#include "screens/TelaOptions.hpp"
#include "state/GameControles.hpp"
#include "state/Guardados.hpp"
#include "state/Recordes.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using ot::test::TempFolder;

// A file that cannot be opened reads as an empty string, so a search for text in a missing file
// fails like a search in a file without it. Tests that must tell the two apart ask exists().
std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Replaces whatever the file held. The stream closes on return, so the text is in the file before
// an engine, a child process or readFile opens it.
void writeFile(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
}

// Anything stat can reach counts, folders too; the bad-file test needs that when a folder stood in
// for the file and was moved to the .bad name.
bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// A path that cannot be read gives 0, which equals none of the modes the tests expect. The mask
// also drops the sticky bit, so a folder set to 01777 reads as 0777.
unsigned modeOf(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 0777;
}

// Opens the engine's store on a folder (settings and records side by side) and reads it.
void openFolder(ot::Engine& e, const std::string& dir) {
    // The same folder serves as config and data place, so settings.json and records.json lie next
    // to each other. The store has to be open before load, which reads through it, and it gets the
    // engine's log, whose lines the tests count.
    e.kept.open(std::make_unique<ot::FolderStore>(dir, dir), &e.log);
    guardados::load(e);
}

// The pause panel of a stand-in race, driven by the pointer.
struct PausedRace : hud::Race {
    // Press and release each get their own frame, so the game sees one full key stroke and a later
    // call counts as a new one.
    void escape() {
        ot::test::press(*e, ot::Key::Escape);
        step();
        ot::test::release(*e, ot::Key::Escape);
        step();
    }
    // Control rectangles measure y downwards from the top and the pointer measures it upwards from
    // the bottom of a 720 high view. A rectangle with y 100 and height 40 has its middle 120 below
    // the top, so the pointer goes to 600.
    ot::Vec2 centre(const ot::Rect& r) const { return {r.x + r.w / 2, 720.0f - (r.y + r.h / 2)}; }
    // A click when moveBy is zero, otherwise a drag from the middle of the control. The pointer
    // arrives one frame before the button goes down, and the button stays down for two frames
    // after the move, so the control sees hover, press, drag and release in separate frames.
    void press(const ot::Rect& r, ot::Vec2 moveBy) {
        ot::test::untilTapsCount(*e);
        e->input.setPointer(centre(r));
        step();
        e->input.setPointerButton(true);
        step();
        e->input.setPointer(centre(r) + moveBy);
        step();
        step();
        e->input.setPointerButton(false);
        step();
    }
    // The index is the drawing order, so the numbers in the enum below must follow any control
    // added to or removed from the panel. at() throws when the panel drew fewer controls, as when
    // it is not open.
    const ot::GuiRecord& control(size_t i) const { return e->gui.records().at(i); }
};
// Controls of the pause panel in drawing order.
enum { MusicSlider = 6, SteeringSlider = 12, Resume = 13 };

}  // namespace

// The inner block ends the first engine before the second one opens the same folder, so the two
// share nothing but the files and the static settings, which are reset in between.
TEST(KeptSettings, APausePanelChangeIsThereAfterTheEngineRestarts) {
    TempFolder dir;
    {
        PausedRace race;
        openFolder(*race.e, dir.path());
        race.escape();
        race.press(race.control(MusicSlider).rect, {-2000, 0});  // music to 0
        // Dragging 2000 to the right goes far past the end of the slider. The right end is the
        // divisor 1.5, although the file may hold values up to 6.
        race.press(race.control(SteeringSlider).rect, {2000, 0});  // steering divisor to 1.5
        ASSERT_FLOAT_EQ(GameControles::musicVol, 0.0f);
        EXPECT_FALSE(exists(dir / "settings.json")) << "nothing is written while the panel is open";
        race.press(race.control(Resume).rect, {0, 0});
        ASSERT_FALSE(GameControles::gamePausado);
        EXPECT_TRUE(exists(dir / "settings.json")) << "leaving the panel keeps the settings";
    }
    // The settings are static and outlive the engine. Without this reset the checks below would
    // pass on the values left by the first race, even if nothing had been read from the file.
    GameControles::resetDefaults();
    ASSERT_FLOAT_EQ(GameControles::musicVol, 0.52f);
    PausedRace again;
    openFolder(*again.e, dir.path());
    EXPECT_FLOAT_EQ(GameControles::musicVol, 0.0f);
    EXPECT_FLOAT_EQ(GameControles::desFator, 1.5f);
    EXPECT_FLOAT_EQ(GameControles::soundVol, 0.62f) << "untouched settings keep their defaults";
    EXPECT_EQ(modeOf(dir / "settings.json"), 0600u);
}

// Follows one setting through the three ways a save can go: nothing differs and nothing is
// written, a first change is written at once, and a second change waits for the second to pass or
// for the engine to end.
TEST(KeptSettings, UnchangedSettingsWriteNothingAndChangesAreWrittenAtMostOncePerSecond) {
    TempFolder dir;
    auto e = ot::test::makeEngine();
    openFolder(*e, dir.path());
    guardados::saveSettings(*e);
    EXPECT_FALSE(exists(dir / "settings.json")) << "the defaults are not written for nothing";

    // 0.25 and 0.75 are exact in binary, so their text in the file is short and can be searched
    // for.
    GameControles::soundVol = 0.25f;
    guardados::saveSettings(*e);
    ASSERT_TRUE(exists(dir / "settings.json"));
    GameControles::soundVol = 0.75f;
    guardados::saveSettings(*e);  // within the second: waits
    EXPECT_NE(readFile(dir / "settings.json").find("0.25"), std::string::npos);
    ot::test::steps(*e, 30);
    EXPECT_NE(readFile(dir / "settings.json").find("0.25"), std::string::npos) << "half a second later";
    // 30 and 35 frames make 65, at 60 frames a second about 1.08 s after the first write. The
    // waiting value is written by the stepping alone, with no further call to saveSettings.
    ot::test::steps(*e, 35);
    EXPECT_NE(readFile(dir / "settings.json").find("0.75"), std::string::npos) << "written once the second is over";

    // Leaving the game writes what is still waiting.
    GameControles::soundVol = 0.5f;
    // The previous write was only a few frames ago, so this one has to wait, and no frame runs
    // after it. Only the end of the engine can still write it.
    guardados::saveSettings(*e);
    e.reset();
    EXPECT_NE(readFile(dir / "settings.json").find("0.5"), std::string::npos);
}

TEST(KeptSettings, EveryKindOfBadFileGivesTheDefaultsOneLogLineAndIsKeptAsBad) {
    struct Case {
        const char* what;
        const char* text;  // null: a folder stands where the file should be
    } cases[] = {
        {"empty", ""},
        {"cut short", "{\"format\": 1, \"musicVol\": 0.1, \"soundVol\": 0."},
        {"not JSON",
         "\x7f"
         "ELF\x01\x02 garbage"},
        {"not an object", "[1, 2, 3]"},
        {"no format", "{\"musicVol\": 0.1}"},
        {"from a newer version", "{\"format\": 99, \"musicVol\": 0.1}"},
        {"unreadable", nullptr},
    };
    // Each case gets a fresh folder and a fresh engine, so the log and the .bad names start empty
    // every time.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        // Both files get the same bad content, so settings and records are shown to handle every
        // kind alike.
        for (const char* name : {"settings.json", "records.json"}) {
            if (c.text) writeFile(dir / name, c.text);
            else ::mkdir((dir / name).c_str(), 0700);
        }
        auto e = ot::test::makeEngine();
        openFolder(*e, dir.path());
        // The case before left musicVol at 0.3, so from the second case on 0.52 also shows that
        // the defaults really came back.
        EXPECT_FLOAT_EQ(GameControles::musicVol, 0.52f);
        EXPECT_EQ(Recordes::distancia, 0);
        ASSERT_EQ(e->log.lines().size(), 2u) << "one line for each file";
        for (const std::string& line : e->log.lines()) EXPECT_NE(line.find(".bad"), std::string::npos) << line;
        for (const char* name : {"settings.json", "records.json"}) {
            ASSERT_TRUE(exists(dir / (std::string(name) + ".bad"))) << name;
            // A folder has no text to compare, so for that case it is enough that the .bad name
            // exists.
            if (c.text) {
                EXPECT_EQ(readFile(dir / (std::string(name) + ".bad")), c.text);
            }
            EXPECT_FALSE(exists(dir / name)) << "the bad file is moved aside, not overwritten";
        }
        // The next save writes a good file beside the kept bad one.
        GameControles::musicVol = 0.3f;
        // 0.3 differs from the default; saving an unchanged value would write nothing. The search
        // also matches if the float is written out in full, as 0.30000001.
        guardados::saveSettings(*e);
        EXPECT_NE(readFile(dir / "settings.json").find("0.3"), std::string::npos);
    }
    // A first run finds nothing: the defaults, one line each, and no .bad.
    TempFolder empty;
    auto e = ot::test::makeEngine();
    openFolder(*e, empty.path());
    EXPECT_EQ(e->log.lines().size(), 2u);
    EXPECT_FALSE(exists(empty / "settings.json.bad"));
}

// Each value is judged alone: a number outside its range moves to the nearest limit, an unknown
// word or wrong kind is passed over, and the rest of the file still counts.
TEST(KeptSettings, OutOfRangeValuesAreClampedAndWrongKindsIgnored) {
    TempFolder dir;
    writeFile(dir / "settings.json", R"({"format": 1, "musicVol": 7, "soundVol": -1, "inerFator": 0.2,
        "desFator": 1e300, "language": "pt", "speedUnit": "furlongs",
        "window": {"width": 10, "height": 99999, "x": 5, "y": 6, "fullscreen": true}})");
    writeFile(dir / "records.json", R"({"format": 1, "bestDistance": {"value": 123456789, "date": "2026-01-02"},
        "highestDay": {"value": -4}, "topSpeed": {"value": "fast", "unit": "mph"}})");
    auto e = ot::test::makeEngine();
    openFolder(*e, dir.path());
    EXPECT_FLOAT_EQ(GameControles::musicVol, 1.0f);
    EXPECT_FLOAT_EQ(GameControles::soundVol, 0.0f);
    EXPECT_FLOAT_EQ(GameControles::inerFator, 1.0f);
    // 1e300 is valid JSON but far beyond the largest float, about 3.4e38, so this also covers a
    // number that does not fit the type it ends up in.
    EXPECT_FLOAT_EQ(GameControles::desFator, 6.0f);
    EXPECT_FALSE(GameControles::Ingles);
    EXPECT_TRUE(TelaOptions::Kmh) << "an unknown unit leaves the default";
    const guardados::Janela& w = guardados::janela();
    // A width of 10 rises to 320 and a height of 99999 falls to 16384, while x and y need no
    // change and mark the window as placed.
    EXPECT_EQ(w.width, 320);
    EXPECT_EQ(w.height, 16384);
    EXPECT_TRUE(w.placed && w.fullscreen);
    // Distance stops at five digits, the most the odometer shows. The date belonging to the
    // clamped value is kept with it.
    EXPECT_EQ(Recordes::distancia, 99999);
    EXPECT_EQ(Recordes::dataDistancia, "2026-01-02");
    EXPECT_EQ(Recordes::dia, 0);
    EXPECT_EQ(Recordes::velocidade, 0);
    EXPECT_FALSE(Recordes::velocidadeKmh);
    EXPECT_EQ(e->log.lines().size(), 2u) << "what was clamped, one line per file";
    EXPECT_FALSE(exists(dir / "settings.json.bad")) << "a readable file with odd values is not set aside";
}

TEST(KeptSettings, PadRumbleCanBeTurnedOffInTheFileAndAWrongKindLeavesItOn) {
    // Reads and writes the settings text directly, with no engine, store or file. Problems come
    // back as text: why for a refusal of the whole, notes for single values passed over.
    ot::Input input;
    std::string why, notes;
    ASSERT_TRUE(guardados::readSettings(R"({"format": 1, "rumble": false})", input, why, notes)) << why;
    EXPECT_FALSE(ot::Rumble::enabled);
    EXPECT_NE(guardados::settingsText(input, true).find("\"rumble\":false"), std::string::npos);
    // The first read left rumble off. It has to be on again here, or the check after the wrong
    // kind could not tell an untouched value from one that was set.
    ot::Rumble::enabled = true;
    ASSERT_TRUE(guardados::readSettings(R"({"format": 1, "rumble": "often"})", input, why, notes)) << why;
    EXPECT_TRUE(ot::Rumble::enabled);
    EXPECT_NE(notes.find("rumble"), std::string::npos);
    // The flag is static, so the defaults are put back for the tests that follow.
    GameControles::resetDefaults();
}

// A key table is taken or refused as a whole. It is refused when an action would have no key or
// when one key would press two actions, since the player could then lose a control with no way to
// get it back in the game.
TEST(KeptSettings, KeysCanBeReboundButNeverMadeUnreachable) {
    struct Case {
        const char* keys;
        bool taken;
    } cases[] = {
        {R"({"W": ["Space", "Pad A"]})", true},
        {R"({"W": ["Space"], "Escape": ["Tab"]})", true},
        {R"({"W": []})", false},  // no key at all
        {R"({"W": ["S"]})", false},  // S would press both
        {R"({"W": ["Warp drive"]})", false},  // no such key
        {R"({"W": "Space"})", false},  // not a list
        {R"({"A": ["Pad Left", "Left", "Pad A"]})", false},  // pad A accelerates
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        TempFolder dir;
        writeFile(dir / "settings.json", std::string(R"({"format": 1, "keys": )") + c.keys + "}");
        auto e = ot::test::makeEngine();
        openFolder(*e, dir.path());
        const auto defaults = ot::defaultKeyBindings();
        if (c.taken) {
            // Entry 0 belongs to W, the action that both accepted tables change.
            EXPECT_NE(e->input.bindings()[0], defaults[0]);
            ot::test::press(*e, ot::Key::Space);
            ot::test::step(*e);
            EXPECT_TRUE(e->input.key(ot::Key::W)) << "Space accelerates now";
            // Space must be up before the W key is tried, or it would go on holding the W action
            // and hide whether the key itself still does anything.
            ot::test::release(*e, ot::Key::Space);
            ot::test::press(*e, ot::Key::W);
            ot::test::step(*e);
            EXPECT_FALSE(e->input.key(ot::Key::W)) << "the W key no longer does";
        } else {
            // One bad entry costs the whole table: every action has its default key again, not
            // only the one named in the file.
            EXPECT_EQ(e->input.bindings(), defaults);
            bool said = false;
            for (const std::string& l : e->log.lines()) said = said || l.find("refused") != std::string::npos;
            EXPECT_TRUE(said);
            ot::test::press(*e, ot::Key::W);
            ot::test::step(*e);
            EXPECT_TRUE(e->input.key(ot::Key::W));
        }
    }
}

// A write goes to a temporary file first and then renames it over the real one. A rename replaces
// the name in one step, so a reader finds the whole old text or the whole new one.
TEST(KeptFiles, AWriteKilledBeforeTheRenameLeavesTheOldFileIntact) {
    TempFolder dir;
    const std::string path = dir / "settings.json";
    ot::FolderStore store(dir.path(), dir.path());
    std::string error;
    ASSERT_TRUE(store.write(ot::KeptPlace::Config, "settings.json", "old and good\n", error)) << error;
    // The block runs in a child process, so the kill and the hook set there do not touch this one.
    // The hook fires when the temporary file is written but not yet renamed. If it never fired,
    // the child would reach exit(0) and the test would fail, because it expects SIGKILL.
    EXPECT_EXIT(
        {
            ot::beforeRenameForTests = [] { std::raise(SIGKILL); };
            std::string e;
            store.write(ot::KeptPlace::Config, "settings.json", "new\n", e);
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    EXPECT_EQ(readFile(path), "old and good\n");
    // The leftover shows that the kill came after the temporary file was made, so the old text
    // survived a write really under way.
    EXPECT_TRUE(exists(path + ".tmp"));
    // The next write removes the dead game's temporary file and replaces the file.
    ASSERT_TRUE(store.write(ot::KeptPlace::Config, "settings.json", "newer\n", error)) << error;
    EXPECT_EQ(readFile(path), "newer\n");
    EXPECT_FALSE(exists(path + ".tmp"));
}

TEST(KeptFiles, TwoGamesEndingTogetherOnOneProfileKeepTheBetterOfEachRecord) {
    TempFolder dir;
    // Each round two games end a race at the same moment, each better at something.
    for (int round = 0; round < 100; ++round) {
        int go[2];
        // The pipe is the starting gun. Both children block reading it, and the read ends only
        // when the last writing end closes, so each child first closes its own copy; with one
        // still open neither would ever start.
        ASSERT_EQ(::pipe(go), 0);
        pid_t pids[2];
        for (int g = 0; g < 2; ++g) {
            pids[g] = ::fork();
            ASSERT_GE(pids[g], 0);
            if (pids[g] != 0) continue;
            ::close(go[1]);
            auto e = ot::test::makeEngine();
            openFolder(*e, dir.path());
            // Set after the load, as if the race had just been run. In round 0 game 0 has 1005,
            // day 0 and 100 km/h, and game 1 has 1000, day 1 and 100 mph. The file must end with
            // 1005, day 1 and 100 mph, a mix neither game holds alone. In the next round both
            // distances, 1015 and 1010, beat 1005, so both games have something to write.
            Recordes::distancia = 1000 + round * 10 + (g == 0 ? 5 : 0);
            Recordes::dia = round + g;
            Recordes::velocidade = 100 + round;
            Recordes::velocidadeKmh = g == 0;  // game 1 is faster: the same number in mph
            char c;
            if (::read(go[0], &c, 1) < 0) std::_Exit(3);  // the end of the pipe is the start
            guardados::saveRecords(*e);
            e->kept.flush();
            for (const std::string& line : e->log.lines())
                if (line.find("Cannot save") != std::string::npos) std::_Exit(2);
            // _Exit runs no destructors and no exit handlers, so the child's copies of the folder
            // object and the test framework do nothing. The status tells the parent what went
            // wrong: 1 for a store that cannot save, 2 for a logged failure, 3 for a failed read.
            std::_Exit(e->kept.cannotSave() ? 1 : 0);
        }
        ::close(go[0]);
        ::usleep(5000);  // both have read the old records
        ::close(go[1]);  // both go at once
        for (pid_t pid : pids) {
            int st = 0;
            ::waitpid(pid, &st, 0);
            ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "round " << round << " status " << st;
        }
        const auto kept = nlohmann::json::parse(readFile(dir / "records.json"));
        ASSERT_EQ(kept["bestDistance"]["value"], 1000 + round * 10 + 5) << "round " << round;
        ASSERT_EQ(kept["highestDay"]["value"], round + 1) << "round " << round;
        ASSERT_EQ(kept["topSpeed"]["value"], 100 + round) << "round " << round;
        // The bare numbers are equal, so only a comparison that takes in the unit finds that 100
        // mph is the faster, and the unit must be stored with its value.
        ASSERT_EQ(kept["topSpeed"]["unit"], "mph") << "round " << round;
    }
}

// Something is already standing at the name the temporary file would use. Opening a link for
// writing would change the file it points to, and opening a pipe for writing would wait for a
// reader that never comes.
TEST(KeptFiles, ALinkOrAPipeAtEveryTemporaryNameRedirectsNothingAndHangsNothing) {
    TempFolder dir;
    const std::string victim = dir / "victim";
    const std::string bin = std::string(OT_BINARY_DIR) + "/overtake";
    // What writes each file: settings and records through the store, recordings and
    // screenshots through the game.
    struct Case {
        const char* file;
        std::string run;  // empty: the store writes it
    } cases[] = {
        {"settings.json", ""},
        {"records.json", ""},
        {"session.rec", "--headless --scene TelaPlay --frames 3 --record " + (dir / "session.rec")},
        {"shot.png", "--headless --scene TelaPlay --frames 2 --screenshot 1:" + (dir / "shot.png")},
    };
    for (const Case& c : cases)
        for (const char* plant : {"link", "pipe"}) {
            SCOPED_TRACE(std::string(c.file) + " with a " + plant);
            writeFile(victim, "the victim's own\n");
            const std::string path = dir / c.file;
            ::unlink(path.c_str());
            ::unlink((path + ".tmp").c_str());
            if (std::string(plant) == "link") ASSERT_EQ(::symlink(victim.c_str(), (path + ".tmp").c_str()), 0);
            else ASSERT_EQ(::mkfifo((path + ".tmp").c_str(), 0666), 0);
            if (c.run.empty()) {
                ot::FolderStore store(dir.path(), dir.path());
                std::string error;
                // Everything goes in under the Data place, settings.json too; the store has the
                // same folder for both places, so the file lands where the check looks.
                ASSERT_TRUE(store.write(ot::KeptPlace::Data, c.file, "{\"format\": 1}\n", error)) << error;
            } else {
                const std::string out = dir / "out.txt";
                // timeout ends a game that hangs on the pipe after 20 seconds and returns a status
                // other than 0, so a hang fails the test instead of stopping the whole run.
                const int st = std::system(("timeout 20 " + bin + " " + c.run + " >" + out + " 2>&1").c_str());
                ASSERT_TRUE(WIFEXITED(st)) << st;
                ASSERT_EQ(WEXITSTATUS(st), 0) << readFile(out);
            }
            EXPECT_EQ(readFile(victim), "the victim's own\n");
            struct stat st;
            // lstat looks at the name itself. With stat, a link to a regular file would pass as a
            // regular file.
            ASSERT_EQ(::lstat(path.c_str(), &st), 0);
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_GT(st.st_size, 0);
        }
}

TEST(KeptFiles, AFolderSharedByEveryUserIsNeitherChangedNorUsed) {
    TempFolder dir;
    const std::string shared = dir / "shared";
    ::mkdir(shared.c_str(), 0700);
    ::chmod(shared.c_str(), 01777);  // as /tmp is
    auto e = ot::test::makeEngine();
    openFolder(*e, shared);
    // Something has to differ from the defaults, or the save would have nothing to write and the
    // missing file would prove nothing.
    GameControles::musicVol = 0.25f;
    guardados::saveSettings(*e);
    // Forces out anything still waiting, so the missing file below means a refusal and not a
    // delay.
    e->kept.flush();
    // Here the sticky bit marks a folder meant for everyone, and its mode is left alone. The next
    // test has the same 0777 without that bit, and there the folder is tightened and used.
    EXPECT_EQ(modeOf(shared), 0777u);
    EXPECT_FALSE(exists(shared + "/settings.json"));
    EXPECT_TRUE(e->kept.cannotSave());
    std::string log;
    for (const std::string& line : e->log.lines()) log += line + "\n";
    EXPECT_NE(log.find("is shared by every user: nothing is kept there"), std::string::npos) << log;
}

TEST(KeptFiles, AtStartALooseFolderIsTightenedDeadTemporariesGoAndAnOlderBadFileStays) {
    TempFolder dir;
    const std::string profile = dir / "profile";
    ::mkdir(profile.c_str(), 0700);
    ::chmod(profile.c_str(), 0777);
    // Leftovers are named .tmp, or .tmp- with a suffix. The .tmpx name only begins the same way,
    // so a plain prefix match would delete a file that is not the game's.
    writeFile(profile + "/records.json.tmp", "half a rec");
    writeFile(profile + "/records.json.tmp-abcd1234", "half another");
    writeFile(profile + "/records.json.tmpx", "not ours");
    writeFile(profile + "/records.json", "{");
    // The .bad name is already taken, so the new bad file must move on to .bad.2 and not replace
    // the older one.
    writeFile(profile + "/records.json.bad", "an older bad file");
    // The format is the largest 64-bit unsigned number. Read as a signed one it would become -1
    // and look old; it must count as newer and appear in the log with all its digits.
    writeFile(profile + "/settings.json", R"({"format": 18446744073709551615})");
    auto e = ot::test::makeEngine();
    openFolder(*e, profile);
    EXPECT_EQ(modeOf(profile), 0755u) << "others lose their write, nothing else";
    EXPECT_FALSE(exists(profile + "/records.json.tmp"));
    EXPECT_FALSE(exists(profile + "/records.json.tmp-abcd1234"));
    EXPECT_TRUE(exists(profile + "/records.json.tmpx"));
    EXPECT_EQ(readFile(profile + "/records.json.bad"), "an older bad file");
    EXPECT_EQ(readFile(profile + "/records.json.bad.2"), "{");
    std::string log;
    for (const std::string& line : e->log.lines()) log += line + "\n";
    EXPECT_NE(log.find("could be written by others: now only the player can write it"), std::string::npos) << log;
    EXPECT_NE(log.find("it is kept as records.json.bad.2"), std::string::npos) << log;
    EXPECT_NE(log.find("newer version of the game (format 18446744073709551615)"), std::string::npos) << log;
}

TEST(KeptFiles, ADiskThatCannotBeWrittenIsSaidOnceAndTheGamePlaysOn) {
    TempFolder dir;
    writeFile(dir / "file", "x");
    auto e = ot::test::makeEngine();
    // A folder under a plain file can never be made: every write fails, as on a read-only disk.
    openFolder(*e, dir / "file/overtake");
    ot::test::load(*e, "TelaPlay");
    // Counted after the folder is opened and the scene loaded, so that messages from those steps
    // are left out.
    const size_t before = e->log.lines().size();
    // Three different values, each followed by 70 frames, more than the second between writes.
    // Each one is therefore a new attempt that fails, and still only one line is added.
    for (float v : {0.1f, 0.2f, 0.3f}) {
        GameControles::musicVol = v;
        guardados::saveSettings(*e);
        ot::test::steps(*e, 70);
    }
    EXPECT_TRUE(e->kept.cannotSave());
    ASSERT_EQ(e->log.lines().size(), before + 1);
    EXPECT_NE(e->log.lines().back().find("Cannot save"), std::string::npos);
    EXPECT_FLOAT_EQ(GameControles::musicVol, 0.3f);
}

// The flag wins over OVERTAKE_PROFILE, that over the XDG variables, and those over HOME. A profile
// is used as given for both places, while XDG and HOME paths get a folder of the game's own. A
// relative XDG path is ignored, as the XDG rules demand, and without a HOME both places are empty.
TEST(KeptFiles, FoldersComeFromTheProfileTheEnvironmentOrXdgAndHeadlessUsesNoneUnlessTold) {
    struct Env {
        const char *home, *config, *data, *profile;
    };
    struct Case {
        Env env;
        const char* flag;
        bool headless;
        const char *config, *data;
    } cases[] = {
        {{"/h", nullptr, nullptr, nullptr}, "", false, "/h/.config/overtake", "/h/.local/share/overtake"},
        {{"/h", "/c", "/d", nullptr}, "", false, "/c/overtake", "/d/overtake"},
        {{"/h", "relative", nullptr, nullptr}, "", false, "/h/.config/overtake", "/h/.local/share/overtake"},
        {{"/h", "/c", "/d", "/p"}, "", false, "/p", "/p"},
        {{"/h", "/c", "/d", "/p"}, "/flag", false, "/flag", "/flag"},
        {{"/h", "/c", "/d", "/p"}, "", true, "", ""},
        {{"/h", "/c", "/d", "/p"}, "/flag", true, "/flag", "/flag"},
        {{nullptr, nullptr, nullptr, nullptr}, "", false, "", ""},
    };
    auto set = [](const char* var, const char* v) {
        if (v) ::setenv(var, v, 1);
        else ::unsetenv(var);
    };
    const char* vars[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "OVERTAKE_PROFILE"};
    // The environment belongs to the whole process, so the real values are copied here and put
    // back at the end. They must be copies, as setenv may invalidate the pointers getenv returned,
    // and had tells an unset variable from an empty one.
    std::string saved[4];
    bool had[4];
    for (int i = 0; i < 4; ++i) {
        const char* v = std::getenv(vars[i]);
        had[i] = v != nullptr;
        if (v) saved[i] = v;
    }
    for (const Case& c : cases) {
        set("HOME", c.env.home);
        set("XDG_CONFIG_HOME", c.env.config);
        set("XDG_DATA_HOME", c.env.data);
        set("OVERTAKE_PROFILE", c.env.profile);
        // The second argument says whether the environment may be used, so a headless run passes
        // false and only the flag can give it a folder.
        const ot::KeptFolders f = ot::keptFolders(c.flag, !c.headless);
        EXPECT_EQ(f.config, c.config) << c.flag << " headless " << c.headless;
        EXPECT_EQ(f.data, c.data) << c.flag << " headless " << c.headless;
    }
    for (int i = 0; i < 4; ++i) set(vars[i], had[i] ? saved[i].c_str() : nullptr);
}

TEST(KeptFiles, TheBinaryKeepsSettingsInTheProfileWithUserOnlyFoldersAndNothingHeadlessWithout) {
    TempFolder home;
    const std::string bin = std::string(OT_BINARY_DIR) + "/overtake";
    // Put before the command, these apply to that one run only. They point it at the temporary
    // home and blank the other variables, so the tester's own profile cannot take part.
    const std::string env = "HOME=" + home.path() + " XDG_CONFIG_HOME= XDG_DATA_HOME= OVERTAKE_PROFILE= ";
    // Headless without --profile: the home folder stays empty.
    ASSERT_EQ(std::system((env + bin + " --headless --scene TelaPlay --frames 2 >/dev/null 2>&1").c_str()), 0);
    EXPECT_FALSE(exists(home / ".config"));
    // With --profile: the settings there are in force from the first frame.
    const std::string profile = home / "profile";
    ::mkdir(profile.c_str(), 0700);
    writeFile(profile + "/settings.json", R"({"format": 1, "musicVol": 0.125})");
    const std::string out = home / "dump.txt";
    ASSERT_EQ(std::system((env + bin + " --headless --scene TelaPlay --frames 1 --dump 0 --profile " + profile + " >" +
                           out + " 2>&1")
                              .c_str()),
              0);
    // Output and error stream share the file and all of it is parsed as JSON, so any stray line
    // the game printed would fail the test here.
    const auto dump = nlohmann::json::parse(readFile(out));
    // 0.125 is exact in binary, so the value can be compared with plain equality after its way
    // through file, float and dump.
    EXPECT_EQ(dump["globals"]["musicVol"], 0.125);
    EXPECT_FALSE(exists(home / ".config"));
    EXPECT_FALSE(exists(profile + "/records.json")) << "nothing changed, nothing written";

    // A replay plays the recorded settings and leaves the profile as it was.
    const std::string rec = home / "session.rec";
    // Recorded without a profile, so the session holds the default volume of 0.52. The profile
    // used in the replay says 0.125, and the two values show which of them won.
    ASSERT_EQ(std::system(
                  (env + bin + " --headless --scene TelaPlay --frames 3 --record " + rec + " >/dev/null 2>&1").c_str()),
              0);
    const std::string before = readFile(profile + "/settings.json");
    ASSERT_EQ(std::system((env + bin + " --headless --replay " + rec + " --dump last --profile " + profile + " >" +
                           out + " 2>&1")
                              .c_str()),
              0);
    EXPECT_EQ(nlohmann::json::parse(readFile(out))["globals"]["musicVol"], 0.52);
    EXPECT_EQ(readFile(profile + "/settings.json"), before);
}

TEST(KeptRecords, ALostRaceRaisesTheRecordsAndTheGameOverScreenShowsTheSign) {
    TempFolder dir;
    // A fixed date in place of the real one, so the date in the file can be checked. The hook is
    // static and is cleared at the end, or later tests would get this date too.
    Recordes::hoje = [] { return std::string("2026-12-24"); };
    auto e = ot::test::makeEngine();
    openFolder(*e, dir.path());
    auto raceToGameOver = [&](bool accelerate) {
        ot::test::load(*e, "PlayCarComum");
        if (accelerate) ot::test::press(*e, ot::Key::W);
        else ot::test::press(*e, ot::Key::S);  // starts the day's clock without driving on
        // At most 6000 steps of 0.1 s, which is 600 s of game time. The limit turns a race that
        // never ends into a failed check on the scene name instead of an endless loop.
        for (int i = 0; i < 6000 && e->scene()->name() != "TelaGameOver"; ++i) ot::test::step(*e, 0.1f);
        ot::test::release(*e, accelerate ? ot::Key::W : ot::Key::S);
        ASSERT_EQ(e->scene()->name(), "TelaGameOver");
        // One more frame lets the game-over screen run before its sign is looked at.
        ot::test::step(*e);
    };
    auto badge = [&] { return ot::test::object(*e, "Panel/NovoRecorde").renderer->enabled; };

    raceToGameOver(true);
    const int distance = GameControles::pontos;
    ASSERT_GT(distance, 0);
    EXPECT_TRUE(badge()) << "a first race beats the empty records";
    EXPECT_EQ(ot::test::object(*e, "Panel/NovoRecorde").renderer->material.texture->name, "rec_new_en");
    auto kept = nlohmann::json::parse(readFile(dir / "records.json"));
    EXPECT_EQ(kept["format"], 1);
    EXPECT_EQ(kept["bestDistance"]["value"], distance);
    EXPECT_EQ(kept["bestDistance"]["date"], "2026-12-24");
    // By now fase stands one above the day the race ended on, so a fase of 2 is kept as day 1.
    EXPECT_EQ(kept["highestDay"]["value"], GameControles::fase - 1) << "the day the race was lost on";
    EXPECT_GT(kept["topSpeed"]["value"].get<int>(), 0);
    EXPECT_EQ(kept["topSpeed"]["unit"], "km/h");
    EXPECT_EQ(modeOf(dir.path()), 0700u);

    // A slower race beats nothing: no sign, the file as it was.
    const std::string before = readFile(dir / "records.json");
    // From here on the pictures are the Portuguese ones, so the menu caption below ends in _pt
    // where the sign of the first race ended in _en.
    GameControles::Ingles = false;
    raceToGameOver(false);
    EXPECT_FALSE(badge());
    EXPECT_EQ(readFile(dir / "records.json"), before);

    // The main menu shows them, and so does the next run.
    ot::test::load(*e, "TelaPlay");
    ot::test::step(*e);
    EXPECT_EQ(ot::test::object(*e, "Recordes/CapDistancia").renderer->material.texture->name, "rec_distance_pt");
    // Kms0 shows the last digit: a distance of 1234 gives 4 and the picture res_dig_4.
    const int units = distance % 10;
    EXPECT_EQ(ot::test::object(*e, "Recordes/Kms0").renderer->material.texture->name,
              "res_dig_" + std::to_string(units));
    // The first engine has to be gone before the next one opens the folder, as with two runs of
    // the game one after the other.
    e.reset();
    GameControles::resetDefaults();
    auto next = ot::test::makeEngine();
    openFolder(*next, dir.path());
    EXPECT_EQ(Recordes::distancia, distance);
    Recordes::hoje = nullptr;
}

TEST(KeptRecords, LeavingFromTheMenuCountsNoRaceAndATopSpeedInMphComparesInKmh) {
    auto e = ot::test::makeEngine();
    // 500 would beat the empty record if this screen counted as the end of a race, so the 0 below
    // shows that it did not.
    GameControles::pontos = 500;
    GameControles::sairGame = true;
    ot::test::load(*e, "TelaGameOver");
    ot::test::step(*e);
    EXPECT_EQ(Recordes::distancia, 0) << "the leaving variant follows no race";
    EXPECT_FALSE(ot::test::object(*e, "Panel/NovoRecorde").renderer->enabled);

    Recordes::velocidade = 200;  // km/h
    Recordes::velocidadeKmh = true;
    // No distance, so the top speed alone decides whether fimDaCorrida reports a new record.
    GameControles::pontos = 0;
    GameControles::maxKmh = 130;  // mph: about 209 km/h
    Recordes::maxKmhEmKmh = false;
    EXPECT_TRUE(Recordes::fimDaCorrida(*e, false));
    // The record keeps the number as driven together with its unit, 130 mph and not the converted
    // 209. Only the comparison is made in km/h, where 130 times 1.609 is about 209 and beats 200.
    EXPECT_EQ(Recordes::velocidade, 130);
    EXPECT_FALSE(Recordes::velocidadeKmh);
    // 205 is the larger bare number against the kept 130, so this race would wrongly win if the
    // units were left out.
    GameControles::maxKmh = 205;  // km/h, below 209
    Recordes::maxKmhEmKmh = true;
    EXPECT_FALSE(Recordes::fimDaCorrida(*e, false));
    // The demo race never counts.
    Recordes::corridaDemo = [] { return true; };
    // The highest distance there is, which would certainly be a record if the demo race counted.
    GameControles::pontos = 99999;
    EXPECT_FALSE(Recordes::fimDaCorrida(*e, false));
    EXPECT_EQ(Recordes::distancia, 0);
    Recordes::corridaDemo = nullptr;
}

// Checks both directions: the game opens its window from the kept file, and a reported change of
// the window reaches the file.
TEST(KeptWindow, TheWindowOpensAtItsKeptSizeAndAMoveOrFullscreenIsKept) {
    TempFolder dir;
    writeFile(dir / "settings.json",
              R"({"format": 1, "window": {"width": 800, "height": 600, "x": 10, "y": 20, "fullscreen": false}})");
    // The window on SDL's offscreen driver: the recording tells the size the game saw.
    const std::string bin = std::string(OT_BINARY_DIR) + "/overtake";
    const std::string cmd = "SDL_VIDEODRIVER=offscreen " + bin + " --windowed --frames 3 --profile " + dir.path() +
                            " --record " + dir / "r.rec" + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_NE(readFile(dir / "r.rec").find("0 screen 800 600\n"), std::string::npos) << readFile(dir / "r.rec");

    // What the window reports is kept with the settings.
    auto e = ot::test::makeEngine();
    openFolder(*e, dir.path());
    guardados::Janela j;
    j.known = j.placed = j.fullscreen = true;
    // The negative x stands for a window reaching past the left edge or on a screen to the left.
    // It must come back as -30, not be raised to 0.
    j.width = 1024, j.height = 768, j.x = -30, j.y = 40;
    guardados::windowChanged(*e, j);
    // Ending the engine writes out whatever is still waiting, so the file can be read right after.
    e.reset();
    const auto kept = nlohmann::json::parse(readFile(dir / "settings.json"));
    // The whole object is compared, so a field too many fails as well as a wrong one; the order of
    // the keys does not matter.
    EXPECT_EQ(kept["window"],
              nlohmann::json({{"width", 1024}, {"height", 768}, {"x", -30}, {"y", 40}, {"fullscreen", true}}));
}
