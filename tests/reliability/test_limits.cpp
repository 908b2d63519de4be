// Small hostile files and cut recordings: each is refused with one message naming what was
// wrong, or played as far as it is whole; none aborts, hangs or takes the machine's memory.
#include "support/TestSupport.hpp"

#include "app/App.hpp"
#include "app/InputScript.hpp"
#include "app/Recorder.hpp"
#include "platform/Assets.hpp"
#include "platform/Song.hpp"
#include "state/GameControles.hpp"

#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace ot;
using namespace ot::test;

namespace {

// A file that is missing or can't be opened reads as an empty string, not an error. The polling
// loops further down rely on this: they call it on a .tmp file the child process may not have
// created yet.
std::string readAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The unnamed stream is destroyed at the end of the statement, so the text is flushed and closed
// before the next line can read the file or hand its path on. Binary mode keeps every byte as
// given. A failed open is silent, so the folder has to exist first.
void writeAll(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string repeat(const std::string& s, int n) {
    std::string out;
    // One allocation up front, because some callers ask for a lot: repeat("[", 60 << 20) builds
    // 62914560 bytes.
    out.reserve(s.size() * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// The message a scene text fails with, or "" when it loads.
std::string loadMessage(Engine& e, const std::string& json) {
    // Only a SceneError is turned into a message. Any other exception passes through and fails the
    // calling test, so a scene has to be refused with the loader's own error type to count as
    // refused.
    try {
        loadText(e, json, "Hostile");
        return "";
    } catch (const SceneError& err) {
        return err.what();
    }
}

}  // namespace

TEST(HostileScenes, NumbersPatternsAndNestingBeyondAnyRealSceneAreRefusedByName) {
    // One engine takes all the cases in turn, so each text is also loaded into an engine that has
    // just refused the one before.
    auto e = makeEngine();
    // Stops inside the string of digKms. Each pattern case ends with the quote and brackets that
    // close the string, the component, the object and the root, so its JSON is well formed and
    // only the pattern can be refused.
    const std::string digits = R"({"objects":[{"name":"P","components":[{"type":"FinalPainelPontos","digKms":")";
    // 4294967296 is 2^32, which would become 0 if narrowed to 32 bits. The product of ranges is
    // 1000 x 1000 x 100 = 100 million names although no single range passes 10000, so the limit
    // has to hold for the product. 999999990..1000000000 ends exactly on the bound: the pattern is
    // accepted, and the refusal comes from its first name, which matches no object.
    struct Case {
        const char* what;
        std::string json;
        const char* mention;
    } cases[] = {
        {"a range past int", digits + R"(X{0..4294967296}"}]}]})",
         "field 'digKms': the pattern 'X{0..4294967296}' has a number beyond a billion"},
        {"fifty million names", digits + R"(X{0..50000000}"}]}]})", "more than 10000 names"},
        {"a product of ranges", digits + R"(X{0..999}{0..999}{0..99}"}]}]})", "more than 10000 names"},
        {"a range at the end of int", digits + R"(X{2147483640..2147483647}"}]}]})", "beyond a billion"},
        {"a range at the end of the bound", digits + R"(X{999999990..1000000000}"}]}]})",
         "reference to nothing: 'X999999990'"},
        {"an integer past int", R"({"objects":[{"name":"R","renderer":{"order":1e300}}]})",
         "field 'renderer.order': integer out of range"},
        {"a float past float", R"({"objects":[{"name":"R","position":[1e300,0,0]}]})",
         "object 'R': field 'position': number out of range"},
        {"a huge repeat", R"({"objects":[{"name":"B{i}","repeat":1e10}]})", "field 'repeat': integer out of range"},
        {"repeats inside repeats",
         R"({"objects":[{"name":"A{i}","repeat":10000,"children":[{"name":"B{i}","repeat":10000}]}]})",
         "more than 50000 objects"},
        {"150k nested arrays", R"({"objects":)" + repeat("[", 150000) + repeat("]", 150000) + "}",
         "nested more than 64 levels"},
        {"50k nested children",
         R"({"objects":[)" + repeat(R"({"name":"C","children":[)", 50000) + repeat("]}", 50000) + "]}",
         "nested more than 64 levels"},
        {"a wrong kind where a name goes", R"({"objects":[{"name":"A","parent":5}]})",
         "object 'A': field 'parent': expected a string"},
        {"a material that is a number", R"({"materials":{"m":5},"objects":[]})", "material 'm': expected an object"},
        {"an animation key of the wrong kind", R"({"animations":{"a":{"length":"long"}},"objects":[]})",
         "field 'length': expected a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string msg = loadMessage(*e, c.json);
        // The message has to name the scene as well as the reason. The scene's name comes from the
        // "Hostile" that loadMessage passes on; the text itself is never written to a file here.
        EXPECT_NE(msg.find("scenes/Hostile.json"), std::string::npos) << msg;
        EXPECT_NE(msg.find(c.mention), std::string::npos) << msg;
    }
}

// Two shapes that need two limits. The fan is seven prefabs deep, within the depth of 8, so only
// the count of objects can stop it. Self adds a single child per level, so the count grows slowly
// and the depth has to stop it.
TEST(HostileScenes, APrefabFanOutStopsAtTheObjectLimitAndSelfInclusionAtTheDepthLimit) {
    const TempFolder dir;
    // Made before the writes below, since writeAll creates no folders.
    std::filesystem::create_directories(dir / "scenes/prefabs");
    // Seven levels, each holding ten of the next: ten million objects if nothing stopped it.
    for (int level = 0; level < 7; ++level)
        writeAll(dir / ("scenes/prefabs/P" + std::to_string(level) + ".json"),
                 level == 6 ? R"({"name":"Leaf"})"
                            : R"({"name":"N","children":[{"name":"K{i}","repeat":10,"prefab":"P)" +
                                  std::to_string(level + 1) + R"("}]})");
    writeAll(dir / "scenes/prefabs/Self.json", R"({"name":"S","children":[{"name":"Again","prefab":"Self"}]})");
    writeAll(dir / "scenes/Fan.json", R"({"objects":[{"name":"Root","prefab":"P0"}]})");
    writeAll(dir / "scenes/Loop.json", R"({"objects":[{"name":"Root","prefab":"Self"}]})");
    // This engine takes the temporary folder as its data, so the scenes and prefabs it finds are
    // the ones written above.
    Engine e(dir.path());
    for (auto [scene, mention] :
         {std::pair{"Fan", "more than 50000 objects"}, std::pair{"Loop", "nested more than 8 deep"}}) {
        try {
            e.loadSceneNow(scene);
            // Reached only when the scene loads. Without it such a load would pass unnoticed, as
            // the other check sits in the catch block.
            ADD_FAILURE() << scene << " loaded";
        } catch (const SceneError& err) {
            EXPECT_NE(std::string(err.what()).find(mention), std::string::npos) << err.what();
        }
    }
}

TEST(HostileAssets, SongsPicturesAndSoundsBeyondTheLimitsAreRefusedBeforeTheyCostAnything) {
    const TempFolder dir;
    // A valid song header shared by most cases, so that each text differs from a song that renders
    // in one respect only. The tempo case brings its own header, because the header is what it
    // tests.
    const std::string head = "otsong 1\nrate 22050\nbpm 120\ntpb 4\nlen 64\npeak 0.5\n";
    std::string many;
    // i % 64 keeps the notes' second number between 0 and 63, inside the 64 of the header's len,
    // so the notes add no fault of their own to the ten-minute release.
    for (int i = 0; i < 300; ++i) many += "n 0 " + std::to_string(i % 64) + " 8 60 1\n";
    struct Song {
        const char* what;
        std::string text;
        const char* mention;  // null: renders
    } songs[] = {
        {"a plain song", head + "voice 0 square 0.3 0 0.01 0.05 0.7 0.05 0.5 0\nn 0 0 4 60 1\n", nullptr},
        {"a release of ten minutes", head + "voice 0 square 0.3 0 0.01 0.05 0.7 590 0.5 0\n" + many,
         "voice value out of range"},
        {"a NaN volume", head + "voice 0 square nan 0 0.01 0.05 0.7 0.05 0.5 0\n", "voice value out of range"},
        {"an endless attack", head + "voice 0 saw 0.3 0 inf 0.05 0.7 0.05 0.5 0\n", "voice value out of range"},
        {"a NaN note", head + "voice 0 square 0.3 0 0.01 0.05 0.7 0.05 0.5 0\nn 0 0 4 nan 1\n", "note out of range"},
        {"a huge tempo", "otsong 1\nbpm 1e300\n", "value out of range"},
        {"three hundred long notes",
         head + "voice 0 square 0.3 0 0.01 0.05 0.7 5 0.5 0\n" +
             [] {
                 std::string s;
                 // Every note has the same start and the full length of 64, so all 300 overlap.
                 // The refusal is about how many sound at once, not how many the file lists.
                 for (int i = 0; i < 300; ++i) s += "n 0 0 64 60 1\n";
                 return s;
             }(),
         "too many notes sounding"},
    };
    for (const Song& s : songs) {
        SCOPED_TRACE(s.what);
        const std::string path = dir / "x.song";
        writeAll(path, s.text);
        // New for each song, so samples left by one that rendered can't satisfy the check for the
        // next.
        std::vector<std::int16_t> samples;
        int rate = 0, channels = 0;
        std::string error;
        const bool ok = renderSong(path, samples, rate, channels, error);
        if (!s.mention) {
            EXPECT_TRUE(ok) << error;
            EXPECT_FALSE(samples.empty());
        } else {
            // Both checks matter: renderSong has to report failure through its result and say why
            // through error.
            EXPECT_FALSE(ok);
            EXPECT_NE(error.find(s.mention), std::string::npos) << error;
        }
    }

    // A picture that claims 16000 x 16000 pixels: refused from its header.
    std::string png = readAll(std::string(OT_TEST_DATA_DIR) + "/assets/textures/white.png");
    // The bytes changed below are 16 to 23. This also stops the test here if the picture was not
    // found, since readAll then gives an empty string and the writes would go past its end.
    ASSERT_GT(png.size(), 24u);
    for (int at : {16, 20}) {  // IHDR width and height, big-endian
        const unsigned v = 16000;
        // 16000 is 0x3E80, so the four bytes become 0, 0, 0x3E and 0x80. The rest of the file
        // stays as it was.
        png[at] = 0, png[at + 1] = 0, png[at + 2] = static_cast<char>(v >> 8), png[at + 3] = static_cast<char>(v & 255);
    }
    writeAll(dir / "huge.png", png);
    Texture t;
    t.path = dir / "huge.png";
    // probe() and load() are asked separately, because a caller may use either one first. The
    // empty rgba shows that no pixels were kept.
    EXPECT_FALSE(t.probe());
    EXPECT_FALSE(t.load());
    EXPECT_TRUE(t.rgba.empty());

    // A WAV whose header is read alone: a long one is measured without its samples.
    auto wav = [&](const std::string& name, std::uint32_t dataBytes) {
        // The four dots fill the place of the RIFF size, which is not set to a real length. The
        // length that counts in this test is the one in the data chunk.
        std::string h = "RIFF....WAVEfmt ";
        auto put32 = [&](std::uint32_t v) {
            // WAV numbers are little-endian, lowest byte first. The shift binds tighter than the
            // &, so this takes byte i of v.
            for (int i = 0; i < 4; ++i) h += static_cast<char>(v >> (8 * i) & 255);
        };
        auto put16 = [&](std::uint16_t v) {
            h += static_cast<char>(v & 255);
            h += static_cast<char>(v >> 8);
        };
        // A format chunk of 16 bytes: PCM, one channel, 22050 samples a second, 44100 bytes a
        // second, 2 bytes per sample frame, 16 bits. The byte rate is 22050 x 1 x 2, and the
        // length expected below is worked out from it.
        put32(16), put16(1), put16(1), put32(22050), put32(44100), put16(2), put16(16);
        h += "data";
        put32(dataBytes);
        writeAll(dir / name, h);
        // Grows the file to the size its header claims without building the samples in memory. The
        // added bytes read as zeros, so header and file size agree and only the length can be the
        // reason for a refusal.
        std::filesystem::resize_file(dir / name, h.size() + dataBytes);
        SoundClip c;
        c.path = dir / name;
        return c;
    };
    SoundClip longOne = wav("long.wav", 32u << 20);
    EXPECT_TRUE(longOne.probe());
    // 32 << 20 is 33554432 bytes, which at 44100 bytes a second is about 760.87 seconds.
    EXPECT_NEAR(longOne.lengthSeconds, (32 << 20) / 44100.0, 1e-6);
    EXPECT_TRUE(longOne.samples.empty());
    // 200 << 20 is 209715200 bytes, about 4755 seconds at the same rate. The file is as long as it
    // claims, so it is the limit that refuses it.
    SoundClip tooLong = wav("toolong.wav", 200u << 20);
    EXPECT_FALSE(tooLong.probe());
}

TEST(HostileAssets, APictureIsAPngWithinTheSizeWeShipOrNothing) {
    const TempFolder dir;
    const std::string white = readAll(std::string(OT_TEST_DATA_DIR) + "/assets/textures/white.png");
    // Returns a copy of the white picture with another width and height in its header, highest
    // byte first: 4097 becomes 0, 0, 16, 1. The pixel data and the chunk's checksum are left as
    // they were.
    auto sized = [&](unsigned w, unsigned h) {
        std::string png = white;
        for (auto [at, v] : {std::pair<int, unsigned>{16, w}, {20, h}})
            for (int i = 0; i < 4; ++i) png[static_cast<size_t>(at + i)] = static_cast<char>(v >> (24 - 8 * i) & 255);
        return png;
    };
    // Two bounds show in the PNG cases. 4097 x 1 has few pixels but too long a side. 2049 x 2048
    // has no side that long but 4196352 pixels, where 2048 x 2048 = 4194304 is still accepted. The
    // GIF and Photoshop strings are given their length because they contain zero bytes, at which a
    // plain literal would end.
    struct Case {
        const char* what;
        std::string bytes;
        bool probes;
    } cases[] = {
        {"our own picture", white, true},
        {"a PNM header claiming 8192 x 2048", "P6\n8192 2048\n255\n" + std::string(16, '\0'), false},
        {"a GIF", std::string("GIF89a\x10\0\x10\0\0\0\0", 13) + std::string(20, '\0'), false},
        {"a Photoshop file", std::string("8BPS\0\1", 6) + std::string(40, '\0'), false},
        {"a Radiance picture", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2048 +X 8192\n", false},
        {"a PNG 4097 pixels wide", sized(4097, 1), false},
        {"a PNG of 2049 x 2048", sized(2049, 2048), false},
        {"a PNG of 2048 x 2048", sized(2048, 2048), true},
        {"the signature alone", white.substr(0, 8), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case is written under the same .png name, so the extension can't tell them apart:
        // the decision has to come from the bytes.
        writeAll(dir / "p.png", c.bytes);
        Texture t;
        t.path = dir / "p.png";
        EXPECT_EQ(t.probe(), c.probes);
        // load() is checked only for the refused files. The accepted 2048 x 2048 picture has just
        // its header changed and still carries the pixel data of white.png, so it says nothing
        // about loading.
        if (!c.probes) {
            EXPECT_FALSE(t.load());
            EXPECT_TRUE(t.rgba.empty());
        }
    }
}

TEST(Recordings, TypedTextOfEveryCharacterComesBack) {
    std::string all;
    // All byte values but zero, 255 in all. They include the line break, which escapeText has to
    // encode because a script is read line by line, and the bytes above 127 that are not valid
    // UTF-8 in this order.
    for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
    for (const std::string& text : {std::string(" "), std::string("#"), std::string("a # b"), std::string("\\s"),
                                    std::string("  two  spaces  "), std::string("OPÇÕES"), all}) {
        const auto script = InputScript::parse("3 text " + escapeText(text) + "\n", true);
        // An ASSERT, because at(3) on the next line would throw if the text had been split or
        // lost.
        ASSERT_EQ(script.events().count(3), 1u) << escapeText(text);
        EXPECT_EQ(script.events().at(3).at(0).text, text) << escapeText(text);
    }
    // Hand-written words still read as one text.
    EXPECT_EQ(InputScript::parse("0 text hello world\n").events().at(0).at(0).text, "hello world");
}

TEST(Recordings, ACutRecordingPlaysEveryWholeLineAndAZeroFrameTimeStaysZero) {
    const std::string text =
        "# a recording\n0 version x\n0 seed 4\n0 dt 0.0166666675\n0 key W down\n1 dt 0\n2 dt default\n"
        "3 dt 0.0500000007\n3 text a\\sb\n";
    // The times below are asked for with a fallback of 0.5, a value that stands nowhere in the
    // recording. An answer of 0.5 can therefore only be the fallback.
    const auto whole = InputScript::parse(text, true);
    EXPECT_TRUE(whole.cutNote().empty());
    EXPECT_EQ(whole.frameTime(1, 0.5f), 0.0f) << "a recorded 0 replays as 0";
    EXPECT_EQ(whole.frameTime(2, 0.5f), 0.5f) << "default has its own spelling";
    EXPECT_EQ(whole.frameTime(4, 0.5f), 0.5f) << "a frame without a time takes the default";
    // Cut at every byte: never refused, never a half line read as whole.
    for (size_t cut = 0; cut < text.size(); ++cut) {
        InputScript s;
        ASSERT_NO_THROW(s = InputScript::parse(text.substr(0, cut), true)) << cut;
        // A cut is clean only when the last byte kept is a line break, or when nothing is kept.
        // The first line with its break is 14 bytes: a cut at 14 leaves no note, while a cut at 13
        // does, though only the break is missing.
        const bool atLineEnd = cut == 0 || text[cut - 1] == '\n';
        EXPECT_EQ(s.cutNote().empty(), atLineEnd) << cut;
        // A half line must not be read as a later frame than the recording has.
        EXPECT_LE(s.lastFrame(), whole.lastFrame());
    }
    // Keeps three characters of the match, so the text ends in "3 dt 0.050". That is a valid
    // number by itself, and only the missing line break shows it is not whole. The fallback of -1
    // can't be mistaken for a recorded time.
    const auto cut = InputScript::parse(text.substr(0, text.find("0500000007") + 3), true);
    EXPECT_EQ(cut.frameTime(3, -1.0f), -1.0f) << "'3 dt 0.05' cut short is not a frame time of 0.05";
    EXPECT_NE(cut.cutNote().find("line 8"), std::string::npos) << cut.cutNote();
}

TEST(Recordings, ARecordingReplaysInItsSceneWithItsSettingsAndAnotherVersionIsRefused) {
    const TempFolder dir;
    const std::string rec = dir / "race.rec";
    const std::string input = dir / "in.txt";
    writeAll(input, "0 key W down\n30 key A down\n40 key A up\n");
    // Runs the options in a new engine and returns the dump of the last frame, or an object
    // holding only the status when the run fails. errors is replaced on each call.
    auto runIt = [&](Options o, std::string& errors) {
        auto e = makeEngine();
        o.headless = true;
        DumpSpec::parse("last", o.dump);
        std::ostringstream out, err;
        const int status = runHeadless(*e, o, out, err);
        errors = err.str();
        if (status != 0) return nlohmann::json{{"status", status}};
        auto j = nlohmann::json::parse(out.str());
        // The log is left out of both dumps, so the comparison covers the rest of the state.
        j.erase("log");
        return j;
    };
    Options a;
    a.scene = "PlayCarComum";
    a.frames = 60;
    a.seed = 9;
    a.inputFile = input;
    a.recordFile = rec;
    std::string errors;
    GameControles::resetDefaults();
    // Does not go through runIt because the steering has to be set between making the engine and
    // starting the run, so that it is in force when the recording begins.
    auto live = [&] {
        auto e = makeEngine();
        GameControles::desFator = 1.5f;  // the player's own steering
        Options o = a;
        o.headless = true;
        DumpSpec::parse("last", o.dump);
        std::ostringstream out, err;
        EXPECT_EQ(runHeadless(*e, o, out, err), 0) << err.str();
        auto j = nlohmann::json::parse(out.str());
        j.erase("log");
        return j;
    }();
    const std::string text = readAll(rec);
    EXPECT_NE(text.find("0 scene PlayCarComum\n"), std::string::npos) << text.substr(0, 400);
    EXPECT_NE(text.find(std::string("0 version ") + gameVersion() + "\n"), std::string::npos);
    EXPECT_NE(text.find("\"desFator\":1.5"), std::string::npos);
    // The recording is written under a .tmp name and takes its own name when it is finished, so
    // none may be left after a complete run.
    EXPECT_FALSE(std::filesystem::exists(rec + ".tmp"));

    Options b;
    b.replayFile = rec;  // no --scene, no --seed, default settings: all from the recording
    const auto replayed = runIt(b, errors);
    EXPECT_EQ(replayed["scene"], "PlayCarComum") << errors;
    // Compares the whole dump after 60 frames. Input, seed, frame times or settings that came back
    // differently would show here if they changed the state at all.
    EXPECT_EQ(replayed, live);

    std::string other = text;
    // Swaps the first occurrence of the version text, leaving the rest of the recording alone. It
    // needs the version to be there, as checked above: replace throws when find gives npos.
    other.replace(other.find(gameVersion()), std::string(gameVersion()).size(), "0.0.1");
    writeAll(rec, other);
    EXPECT_EQ(runIt(b, errors)["status"], 2);
    EXPECT_NE(errors.find("recorded by overtake 0.0.1"), std::string::npos) << errors;
    EXPECT_NE(errors.find("cannot replay it exactly"), std::string::npos) << errors;
}

TEST(Recordings, WhatARecordingAsksForIsBoundedByItsSize) {
    auto lines = [](int n, const std::function<std::string(int)>& line) {
        std::string out;
        for (int i = 0; i < n; ++i) out += line(i);
        return out;
    };
    // Limits lower than the defaults, to show that the reader obeys the ones it is given and
    // quotes them in its message.
    ScriptLimits tight;
    tight.maxTouches = 2;
    tight.maxSeconds = 1;
    tight.maxSettingsDepth = 3;
    struct Case {
        const char* what;
        std::string text;
        ScriptLimits limits;
        const char* refusal;  // null: read
    } cases[] = {
        {"brackets in the settings",
         "0 settings " + repeat("[", 60000) + "\n",
         {},
         "line 1: the settings are nested more than 8 levels deep"},
        {"settings as deep as the game's", "0 settings {\"keys\":{\"W\":[\"W\"]}}\n", tight, nullptr},
        {"deeper than a tight reader takes", "0 settings {\"a\":{\"b\":[[1]]}}\n", tight, "nested more than 3 levels"},
        {"a long settings line", "0 settings \"" + repeat("x", 70000) + "\"\n", {}, "longer than 65536 bytes"},
        {"a line of 60 MB", "0 dt 0\n0 settings " + repeat("[", 60 << 20) + "\n", {}, "line 2: longer than 131072 bytes"},
        {"one line asking for a billion frames", "1000000000 dt 0.0166666675\n", {}, "asks for 1000000001 frames in 1 lines"},
        {"a frame for every line, and a second more", lines(100, [](int i) { return std::to_string(i) + " dt 0.0166666675\n"; }) + "159 key W down\n", {}, nullptr},
        {"and a frame beyond", "161 key W down\n" + lines(100, [](int i) { return std::to_string(i) + " dt 0.0166666675\n"; }), {}, "asks for 162 frames in 101 lines"},
        {"touches that never end", lines(33, [](int i) { return "0 touch " + std::to_string(i) + " began 1 1\n"; }), {},
         "line 33: more than 32 touches down at once"},
        {"touches that end",
         lines(200000,
               [](int i) { return "0 touch " + std::to_string(i / 2) + (i % 2 ? " ended 1 1\n" : " began 1 1\n"); }),
         {},
         nullptr},
        {"a third touch for a tight reader", "0 touch 1 began 0 0\n0 touch 2 began 0 0\n0 touch 3 began 0 0\n", tight,
         "line 3: more than 2 touches"},
        {"48 hours of frame times",
         lines(17281, [](int i) { return std::to_string(i) + " dt 10\n"; }),
         {},
         "line 17281: the frame times add up to more than 172800 seconds"},
        {"a second for a tight reader", "0 dt 0.6\n1 dt 0.6\n", tight,
         "line 2: the frame times add up to more than 1 seconds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Stays empty when nothing is thrown, which is how a case without a refusal is recognised
        // below.
        std::string message;
        try {
            InputScript::parse(c.text, true, c.limits);
        } catch (const std::runtime_error& e) {
            message = e.what();
        }
        if (!c.refusal) EXPECT_EQ(message, "");
        else EXPECT_NE(message.find(c.refusal), std::string::npos) << message;
    }
    // A hand-written script with --frames is not a recording: frames far apart are fine there.
    EXPECT_NO_THROW(InputScript::parse("0 key W down\n100000 key W up\n"));
}

TEST(Recordings, TheInputModelHoldsAFewTouchesHoweverManyBeginAndRecordsNoMore) {
    auto e = makeEngine();
    const TempFolder dir;
    Recorder rec;
    std::string error;
    // The recorder is opened before the first frame, so that frame 0 and all that follows is in
    // the file.
    ASSERT_TRUE(rec.open(*e, dir / "t.rec", SessionHeader{}, error)) << error;
    e->beforeFrame(1.0f / 60);
    // No touch ever ends, so all ids past the limit are turned away and the earliest ones stay.
    // That is why id 5 is still found at index 5 below.
    for (int i = 0; i < 100000; ++i) e->input.touchEvent(i, TouchPhase::Began, Vec2(1, 1));
    EXPECT_EQ(e->input.touches().size(), static_cast<size_t>(Input::kMaxTouches));
    e->input.touchEvent(5, TouchPhase::Moved, Vec2(2, 2));  // one already down still moves
    EXPECT_EQ(e->input.touches()[5].position.x, 2.0f);
    // The second call closes the interval in which the touches arrived, so they are recorded under
    // frame 1. The file has to be closed before it is read.
    e->beforeFrame(1.0f / 60);
    ASSERT_TRUE(rec.close(error)) << error;
    const auto script = InputScript::parse(readAll(dir / "t.rec"), true);
    EXPECT_EQ(script.events().at(1).size(), 1u + Input::kMaxTouches + 1)
        << "the frame time, the touches seen, the move";
}

TEST(Recordings, RunningOutOfMemoryWhileReadingARecordingIsAMessage) {
    if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
    const TempFolder dir;
    // Within every limit, but its events do not fit in 120 MB of address space.
    std::string text;
    // 24 << 20 is 25165824 bytes of short lines. Each frame has nine of them, one time and eight
    // keys, so the number of frames stays far below the number of lines and the bound on frames is
    // not what stops the reading.
    for (int f = 0; text.size() < (24u << 20); ++f) {
        text += std::to_string(f) + " dt 0.0166666675\n";
        for (int k = 0; k < 8; ++k) text += std::to_string(f) + " key W down\n";
    }
    writeAll(dir / "big.rec", text);
    const std::string out = dir / "out.txt";
    // ulimit -v counts in units of 1024 bytes. It is set in a shell of its own, so it does not
    // bind the test, and exec puts the game in that shell's place, so the exit status is the
    // game's.
    const std::string cmd = "sh -c 'ulimit -v 120000; exec " + std::string(OT_BINARY_DIR) +
                            "/overtake --headless --replay " + (dir / "big.rec") + "' >" + out + " 2>&1";
    const int st = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(st)) << readAll(out);
    // Status 1 is an error the program reported itself. An abort or a kill would give another
    // status, and the message below would be missing.
    EXPECT_EQ(WEXITSTATUS(st), 1) << readAll(out);
    EXPECT_NE(readAll(out).find("big.rec: out of memory while reading it"), std::string::npos) << readAll(out);
}

TEST(Recordings, AHangupPutsTheRecordingInPlaceAndAKillLeavesOnlyWholeFrames) {
    const TempFolder dir;
    for (int sig : {SIGHUP, SIGTERM, SIGKILL}) {
        SCOPED_TRACE(sig);
        const std::string rec = dir / ("run" + std::to_string(sig) + ".rec");
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const std::string bin = std::string(OT_BINARY_DIR) + "/overtake";
            freopen("/dev/null", "w", stdout);
            // The frame count is far more than can run before the signal, so the process can't end
            // by itself first.
            execl(bin.c_str(), bin.c_str(), "--headless", "--scene", "PlayCarComum", "--frames", "100000000",
                  "--record", rec.c_str(), static_cast<char*>(nullptr));
            // Reached only if execl fails. _exit leaves without running the exit handlers or
            // flushing the buffers copied from the test, and the child never goes on into the
            // other tests.
            _exit(127);
        }
        // Wait until some frames are in.
        for (int i = 0; i < 500 && readAll(rec + ".tmp").size() < 4000; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The signal is sent even if the wait gave up after 500 x 10 ms, about 5 seconds. The
        // child is therefore always ended, and the size check below reports the missing frames.
        kill(pid, sig);
        int st = 0;
        waitpid(pid, &st, 0);
        // Without a window the process still dies of the signal itself, also for SIGHUP and
        // SIGTERM where the recording is put in place first. Whoever started it sees the real
        // cause.
        ASSERT_TRUE(WIFSIGNALED(st)) << st;
        EXPECT_EQ(WTERMSIG(st), sig);
        // SIGKILL can't be caught, so nothing can rename the file and the recording is still under
        // its .tmp name.
        const std::string where = sig == SIGKILL ? rec + ".tmp" : rec;
        EXPECT_EQ(std::filesystem::exists(rec + ".tmp"), sig == SIGKILL);
        const std::string text = readAll(where);
        ASSERT_GT(text.size(), 4000u);
        EXPECT_EQ(text.back(), '\n') << "whole lines only";
        const auto script = InputScript::parse(text, true);
        EXPECT_TRUE(script.cutNote().empty());
        EXPECT_EQ(script.scene(), "PlayCarComum");
        EXPECT_GT(script.lastFrame(), 10);
    }
    // In the window, a hangup, Ctrl+C and SIGTERM quit at the end of a frame (everything kept,
    // exit 0), as the last two always did there.
    for (int sig : {SIGHUP, SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig);
        const std::string rec = dir / ("window" + std::to_string(sig) + ".rec");
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const std::string bin = std::string(OT_BINARY_DIR) + "/overtake";
            freopen("/dev/null", "w", stdout);
            freopen("/dev/null", "w", stderr);
            // SDL's offscreen driver needs no display. Both variables are set in the child after
            // the fork, so the test's own environment does not change.
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            setenv("OVERTAKE_PROFILE", (dir / "profile").c_str(), 1);  // never the tester's own settings
            execl(bin.c_str(), bin.c_str(), "--windowed", "--scene", "PlayCarComum", "--frames", "100000000",
                  "--record", rec.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // Waits up to 1000 x 10 ms, about 10 seconds, for the first 2000 bytes. A signal sent
        // earlier could arrive before the game is ready to handle it.
        for (int i = 0; i < 1000 && readAll(rec + ".tmp").size() < 2000; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        kill(pid, sig);
        int st = 0;
        waitpid(pid, &st, 0);
        // The opposite of the headless runs: here the process has to exit normally, not die of the
        // signal.
        ASSERT_TRUE(WIFEXITED(st)) << st;
        EXPECT_EQ(WEXITSTATUS(st), 0);
        EXPECT_FALSE(std::filesystem::exists(rec + ".tmp"));
        const std::string text = readAll(rec);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '\n');
        EXPECT_TRUE(InputScript::parse(text, true).cutNote().empty());
    }
}

// The scene has 10000 parents with 3 children each, 40000 objects in all. That is under the limit
// of 50000, so the loader can't refuse it by count and has to run into the memory limit.
TEST(HostileScenes, RunningOutOfMemoryWhileLoadingIsAMessageNotAnAbort) {
    if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
    const TempFolder dir;
    std::filesystem::create_directories(dir / "scenes");
    // Within every limit, but thirty thousand objects do not fit in 40 MB of address space.
    writeAll(
        dir / "scenes/Big.json",
        R"({"objects":[{"name":"A{i}","repeat":10000,"children":[{"name":"B{i}","repeat":3,"renderer":{"mesh":"cube"}}]}]})");
    const std::string out = dir / "out.txt";
    // The limit is set as for the big recording, in a shell that the game replaces. --data points
    // the game at the temporary folder, where Big is the only scene.
    const std::string cmd = "sh -c 'ulimit -v 40000; exec " + std::string(OT_BINARY_DIR) +
                            "/overtake --headless --data " + dir.path() + " --scene Big --frames 1' >" + out + " 2>&1";
    const int st = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(st)) << readAll(out);
    EXPECT_EQ(WEXITSTATUS(st), 1) << readAll(out);
    // The message has to name the scene file, which also shows that the memory ran out while
    // loading it and not at an earlier point of the start.
    EXPECT_NE(readAll(out).find("scenes/Big.json: too large to load (out of memory)"), std::string::npos)
        << readAll(out);
}
