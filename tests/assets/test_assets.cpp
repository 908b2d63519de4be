// The generated assets: every documented name exists, the pictures are what the scenes
// expect of them, and every sound is audible and mastered below -1 dBFS.
#include "support/TestSupport.hpp"

#include "platform/Assets.hpp"
#include "platform/Song.hpp"

#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// The tests compare the asset folder with the tables in docs/assets.md and then look into the
// pixels and samples themselves. documentedNames() supplies the names, loadPicture() turns a name
// into RGBA bytes, and soundPath() with decode() turns one into samples; music is also rendered
// through renderSong(). The loaders report failure as an empty result, so the tests check for that
// before they index or divide. The assets must exist before the run, since the only files written
// here are test inputs in temporary folders.
const std::string kAssets = std::string(OT_TEST_DATA_DIR) + "/assets";

// A directory of the same name does not count, since only a regular file passes. When stat()
// fails, st is never read.
bool exists(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string texturePath(const std::string& name) { return kAssets + "/textures/" + name + ".png"; }

// The extensions are tried in order and the first file found wins, so a .wav hides an .ogg of the
// same name. An empty string means there is no such sound.
std::string soundPath(const std::string& name) {
    for (const char* ext : {".wav", ".ogg", ".song"}) {
        const std::string p = kAssets + "/sounds/" + name + ext;
        if (exists(p)) return p;
    }
    return {};
}

// Names of one table of docs/assets.md ("## Textures" or "## Sounds"), with "a … b" ranges
// and the "_*" button looks expanded.
std::vector<std::string> documentedNames(const std::string& section) {
    // If the document cannot be opened, the loop never runs and the result is empty, which callers
    // must not take for success.
    std::ifstream f(std::string(OT_SOURCE_DIR) + "/docs/assets.md");
    std::string line;
    bool inSection = false;
    std::vector<std::string> names;
    // The lazy first group leaves all trailing digits to the second: "x_10" splits into "x_" and
    // "10", where a greedy one would give "x_1" and "0".
    const std::regex tick("`([^`]+)`"), numbered("^(.*?)(\\d+)$");
    while (std::getline(f, line)) {
        // Each second-level heading switches the flag on or off, so reading stops at the next
        // section. The whole line has to match, while deeper headings leave the flag alone.
        if (line.rfind("## ", 0) == 0) inSection = line == "## " + section;
        // Only rows whose first cell opens with a backtick hold names; this passes over the
        // table's header and separator rows.
        if (!inSection || line.rfind("| `", 0) != 0) continue;
        // Only the first cell is kept, so backticked words in later columns are not taken for
        // asset names.
        const std::string cell = line.substr(1, line.find('|', 1) - 1);
        std::vector<std::string> toks;
        for (std::sregex_iterator it(cell.begin(), cell.end(), tick), end; it != end; ++it) toks.push_back((*it)[1]);
        std::smatch a, b;
        // A range needs exactly two names that both end in a number. `x_0` … `x_9` gives x_0 to
        // x_9, ten names, with the prefix of the first and no leading zeros. Anything else falls
        // through and its names are taken one by one.
        if (cell.find("…") != std::string::npos && toks.size() == 2 && std::regex_match(toks[0], a, numbered) &&
            std::regex_match(toks[1], b, numbered)) {
            for (int i = std::stoi(a[2]); i <= std::stoi(b[2]); ++i) names.push_back(a[1].str() + std::to_string(i));
            continue;
        }
        for (const std::string& t : toks) {
            // Only the star is cut and the underscore stays: "x_*" becomes x_normal, x_over and
            // x_press.
            if (t.size() > 2 && t.compare(t.size() - 2, 2, "_*") == 0) {
                for (const char* look : {"normal", "over", "press"}) names.push_back(t.substr(0, t.size() - 1) + look);
            } else {
                names.push_back(t);
            }
        }
    }
    return names;
}

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
    // Pixels are stored row by row, four bytes each with alpha last. In a picture 10 wide, a(2, 1)
    // reads byte (10 + 2) * 4 + 3 = 51. There is no range check, so x and y must lie inside a
    // loaded picture.
    unsigned char a(int x, int y) const { return rgba[(static_cast<size_t>(y) * w + x) * 4 + 3]; }
};

Picture loadPicture(const std::string& name) {
    Picture p;
    int n = 0;
    // The final 4 asks stb_image for RGBA whatever the file holds, which the fixed four-byte steps
    // in these tests rely on; n receives the file's own channel count. On failure the pointer is
    // null and rgba stays empty.
    unsigned char* data = stbi_load(texturePath(name).c_str(), &p.w, &p.h, &n, 4);
    if (data) {
        p.rgba.assign(data, data + static_cast<size_t>(p.w) * p.h * 4);
        stbi_image_free(data);
    }
    return p;
}

TEST(Assets, EveryDocumentedNameIsGenerated) {
    const std::vector<std::string> textures = documentedNames("Textures"), sounds = documentedNames("Sounds");
    // Without these minimums an unreadable table would give no names, and the loops below would
    // pass without checking anything.
    ASSERT_GT(textures.size(), 150u) << "could not read the texture table of docs/assets.md";
    ASSERT_GT(sounds.size(), 20u) << "could not read the sound table of docs/assets.md";
    for (const std::string& n : textures) EXPECT_TRUE(exists(texturePath(n))) << "missing texture " << n;
    for (const std::string& n : sounds) EXPECT_FALSE(soundPath(n).empty()) << "missing sound " << n;
}

TEST(Assets, DigitSetsHaveTheirCounts) {
    const struct {
        const char* prefix;
        int count;  // 11 where index 10 is the reverse sign
    } sets[] = {{"dig_lar_", 10}, {"dig_ver_", 10}, {"dig_pre_", 11}, {"odo_lar_", 10},
                {"odo_pre_", 10}, {"res_dig_", 10}, {"opt_dig_", 11}};
    for (const auto& s : sets) {
        // Whole pixel buffers go into the set, so two identical digits collapse into one entry and
        // the size falls short of the count.
        std::set<std::vector<unsigned char>> distinct;
        for (int i = 0; i < s.count; ++i) {
            const Picture p = loadPicture(s.prefix + std::to_string(i));
            ASSERT_FALSE(p.rgba.empty()) << s.prefix << i;
            distinct.insert(p.rgba);
        }
        EXPECT_EQ(distinct.size(), static_cast<size_t>(s.count)) << s.prefix << " has look-alike digits";
        // Indices start at 0, so the count itself is the first index that must not exist: 10 for a
        // set of ten, 11 for a set of eleven.
        EXPECT_FALSE(exists(texturePath(s.prefix + std::to_string(s.count)))) << s.prefix << " has an extra digit";
    }
}

TEST(Assets, WordPicturesAreDrawnAndDifferByLanguage) {
    // Every picture that comes in an English and a Portuguese variant.
    std::vector<std::string> bases;
    for (const std::string& n : documentedNames("Textures")) {
        // The language mark may sit inside the name or at its end; names with neither are skipped.
        size_t at = n.find("_en_");
        if (at == std::string::npos && n.size() > 3 && n.compare(n.size() - 3, 3, "_en") == 0) at = n.size() - 3;
        if (at == std::string::npos) continue;
        std::string pt = n;
        // Three characters are swapped and the rest stays, so "x_en_over" pairs with "x_pt_over".
        // The Portuguese name is derived, not looked up, so a missing file shows up when the pair
        // is loaded.
        pt.replace(at, 3, "_pt");
        bases.push_back(n);
        bases.push_back(pt);
    }
    ASSERT_GT(bases.size(), 40u);
    // Names were pushed in pairs, English at even positions and its partner right after, hence the
    // step of two.
    for (size_t i = 0; i < bases.size(); i += 2) {
        const Picture en = loadPicture(bases[i]), pt = loadPicture(bases[i + 1]);
        ASSERT_FALSE(en.rgba.empty()) << bases[i];
        ASSERT_FALSE(pt.rgba.empty()) << bases[i + 1];
        for (const Picture* p : {&en, &pt}) {
            std::set<std::uint32_t> colours;
            // Counting stops at the third colour, as more than two is all the check below needs.
            // Alpha is part of the colour.
            for (size_t k = 0; k < p->rgba.size() && colours.size() <= 2; k += 4)
                colours.insert(static_cast<std::uint32_t>(p->rgba[k]) << 24 | p->rgba[k + 1] << 16 |
                               p->rgba[k + 2] << 8 | p->rgba[k + 3]);
            EXPECT_GT(colours.size(), 2u) << (p == &en ? bases[i] : bases[i + 1]) << " looks blank";
        }
        EXPECT_NE(en.rgba, pt.rgba) << bases[i] << " and " << bases[i + 1] << " are the same picture";
    }
}

TEST(Assets, BackdropTilesAndSceneryHasAlpha) {
    const Picture b = loadPicture("backdrop");
    ASSERT_GT(b.w, 1);
    // The first and last pixel of each row must agree in all four channels, so copies laid side by
    // side meet without a seam.
    for (int y = 0; y < b.h; ++y)
        for (int c = 0; c < 4; ++c)
            ASSERT_EQ(b.rgba[(static_cast<size_t>(y) * b.w) * 4 + c],
                      b.rgba[(static_cast<size_t>(y) * b.w + b.w - 1) * 4 + c])
                << "left and right edge differ at row " << y;
    for (size_t k = 0; k < b.rgba.size(); k += 4)
        ASSERT_TRUE(b.rgba[k] == b.rgba[k + 1] && b.rgba[k] == b.rgba[k + 2]) << "backdrop must be greyscale";
    // Cut-out scenery: transparent corners, solid middle.
    for (const char* name : {"figure", "igloo", "mountain", "smoke", "sym_car", "flag_a", "flag_b"}) {
        const Picture p = loadPicture(name);
        ASSERT_FALSE(p.rgba.empty()) << name;
        EXPECT_EQ(p.a(0, 0), 0) << name;
        EXPECT_EQ(p.a(p.w - 1, 0), 0) << name;
        int solid = 0;
        // Starting at 3 in steps of 4 visits just the alpha bytes. More than a twentieth must be
        // fully opaque: over 500 pixels in a picture of 100 by 100.
        for (size_t k = 3; k < p.rgba.size(); k += 4) solid += p.rgba[k] == 255;
        EXPECT_GT(solid, p.w * p.h / 20) << name << " is nearly empty";
    }
}

struct Clip {
    std::vector<std::int16_t> samples;
    int rate = 0, channels = 0;
    int loopStart = 0, loopEnd = 0;
};

Clip decode(const std::string& name) {
    ot::SoundClip c;
    c.path = soundPath(name);
    Clip out;
    // A missing file and a failed decode both give a Clip with no samples, so callers need a
    // single check.
    if (c.path.empty() || !c.decode()) return out;
    out.samples = c.samples;
    out.rate = c.sampleRate;
    out.channels = c.channels;
    out.loopStart = c.loopStart;
    out.loopEnd = c.loopEnd;
    return out;
}

TEST(Assets, EverySoundIsAudibleAndMasteredBelowMinusOneDb) {
    // -1 dB is a factor of about 0.891, which puts the limit at 29203 of 32767.
    const int limit = static_cast<int>(32767 * std::pow(10.0, -1.0 / 20.0));
    for (const std::string& n : documentedNames("Sounds")) {
        const Clip c = decode(n);
        ASSERT_FALSE(c.samples.empty()) << n << " does not decode";
        int peak = 0;
        double sum = 0;
        for (std::int16_t s : c.samples) {
            peak = std::max(peak, std::abs(static_cast<int>(s)));
            // The squares are summed as doubles, since a few loud samples would already overflow
            // an int.
            sum += static_cast<double>(s) * s;
        }
        const double rms = std::sqrt(sum / c.samples.size()) / 32768.0;
        EXPECT_LE(peak, limit) << n << " peaks above -1 dBFS";
        EXPECT_GT(peak, 3000) << n << " is nearly silent";
        // The peak alone would accept a single click in a silent clip; the RMS, here at least 1%
        // of full scale, asks for sound over its whole length.
        EXPECT_GT(rms, 0.01) << n << " is nearly silent";
    }
}

TEST(Assets, MusicIsComposedAtLengthAndSitsUnderEffects) {
    std::set<std::string> distinct;
    for (const std::string& n : documentedNames("Sounds")) {
        if (n.rfind("music_", 0) != 0) continue;
        const std::string path = soundPath(n);
        std::string why;
        const double len = ot::songLength(path, why);
        EXPECT_GE(len, n == "music_intro" ? 5.0 : 30.0) << n;  // the intro's own piece lasts the intro
        EXPECT_LE(len, 90.0) << n;
        std::vector<std::int16_t> s;
        int rate = 0, ch = 0;
        std::string err;
        ASSERT_TRUE(ot::renderSong(path, s, rate, ch, err)) << n << ": " << err;
        // Samples of all channels are interleaved, so the count is divided by channels and then by
        // rate: 2646000 samples in two channels at 44100 Hz last 30 s. The length found without
        // rendering must agree within 10 ms.
        EXPECT_NEAR(static_cast<double>(s.size()) / ch / rate, len, 0.01) << n;
        int peak = 0;
        for (std::int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
        EXPECT_LT(peak, 32767 / 2) << n << " is as loud as the effects";
        std::ifstream f(path);
        std::stringstream text;
        text << f.rdbuf();
        // Pieces are compared by the text of their files, so two names with the same content count
        // once. Adding or removing a piece means changing the 12 below.
        distinct.insert(text.str());
    }
    EXPECT_EQ(distinct.size(), 12u) << "pieces repeat";
}

TEST(Assets, BrokenSongFilesAreRefusedWithAReason) {
    const ot::test::TempFolder folder;
    const std::string dir = folder.path();
    // The length probe at scene load reads the whole file: every one is refused there too.
    const struct {
        const char* text;
    } cases[] = {{""},
                 {"hello\n"},
                 {"otsong 1\nbpm 120\nlen 0\n"},
                 {"otsong 1\nlen 99999999\n"},
                 {"otsong 1\nlen 16\nvoice 0 banjo 1 0 0 0 1 0 0.5 0\n"},
                 {"otsong 1\nlen 16\nn 3 0 4 60 1\n"},
                 {"otsong 1\nlen 16\nvoice 0 square 1 0 0 0 1 0 0.5 0\nn 0 0 4 60\n"}};
    for (const auto& c : cases) {
        const std::string path = dir + "/bad.song";
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the readers open it. Each case overwrites the last.
        std::ofstream(path) << c.text;
        std::vector<std::int16_t> s;
        int rate = 0, ch = 0;
        std::string err;
        EXPECT_FALSE(ot::renderSong(path, s, rate, ch, err)) << c.text;
        EXPECT_FALSE(err.empty()) << c.text;
        std::string why;
        // A negative length is how songLength() signals refusal; it has its own reason string, so
        // one left by renderSong() cannot satisfy the check.
        EXPECT_LT(ot::songLength(path, why), 0) << c.text;
        EXPECT_FALSE(why.empty()) << c.text;
    }
    std::string err;
    std::vector<std::int16_t> s;
    int rate = 0, ch = 0;
    EXPECT_FALSE(ot::renderSong(dir + "/no-such.song", s, rate, ch, err));
}

// The game restarts these clips every frame while the condition holds. Each marks the part
// that repeats with a period of 1/60 s, so the player can turn a restart of a playing clip
// into a jump back by whole periods; before it, the clip fades in instead of starting with a
// step.
TEST(Assets, RestartedClipsFadeInAndMarkTheirSteadyPeriodicPart) {
    for (const char* n : {"brake", "grass", "pass_fwd", "pass_rev", "intro_pass", "intro_arrive"}) {
        const Clip c = decode(n);
        ASSERT_FALSE(c.samples.empty()) << n;
        ASSERT_EQ(c.channels, 1) << n;
        // At 44100 Hz a period is 735 samples. The clip's first period is the fade-in, which is
        // why the loop must start exactly one period in.
        const int period = c.rate / 60;
        ASSERT_EQ(c.loopStart, period) << n;
        // With the loop starting at one period, an end at three or more leaves two whole periods,
        // enough to compare one with the next. A shorter loop could leave the comparison below
        // with nothing to do.
        ASSERT_GE(c.loopEnd, 3 * period) << n;
        ASSERT_LE(c.loopEnd, static_cast<int>(c.samples.size())) << n;
        int worst = 0, scale = 0;
        // Each sample is compared with the one a period later. At 44100 Hz with loopEnd 2205, i
        // runs from 735 to 1469, and i + period stays inside the clip thanks to the assertion
        // above.
        for (int i = c.loopStart; i + period < c.loopEnd; ++i) {
            worst = std::max(worst, std::abs(c.samples[i] - c.samples[i + period]));
            scale = std::max(scale, std::abs(static_cast<int>(c.samples[i])));
        }
        EXPECT_LE(worst, 1) << n << " does not repeat at frame rate inside its loop";
        // The first sample may reach 2% of the loop's peak plus 2: for a peak of 10000, it must be
        // below 202.
        EXPECT_LT(std::abs(static_cast<int>(c.samples[0])), scale / 50 + 2) << n << " starts with a step";
    }
    // The engine loop joins its end to its start without a step.
    const Clip e = decode("engine");
    ASSERT_GT(e.samples.size(), 2u);
    int maxStep = 0;
    for (size_t i = 1; i < e.samples.size(); ++i)
        maxStep = std::max(maxStep, std::abs(e.samples[i] - e.samples[i - 1]));
    // The jump from the last sample back to the first may be no larger than the largest jump
    // between neighbours inside the clip.
    EXPECT_LE(std::abs(e.samples.back() - e.samples.front()), maxStep);
}

// A damaged sound file is refused (a cut one too: its length is on its last page), and a
// whole one reads back at the length it claims, its loop rebuilt.
TEST(Assets, BrokenOggFilesAreRefusedAndWholeOnesReadAtTheirLength) {
    const ot::test::TempFolder folder;
    std::ifstream in(soundPath("brake"), std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(whole.size(), 1000u);
    // The comment header claims a vendor string of 4 GB, a length the decoder trusts (the
    // fuzzer found it writing out of bounds on such): refused before it is decoded.
    std::string hugeVendor = whole;
    // A Vorbis comment header opens with the byte 3 and "vorbis", seven bytes in all; the vendor
    // length follows as four bytes, which the replace below overwrites without changing the file's
    // size.
    const size_t comments = hugeVendor.find("\x03vorbis");
    ASSERT_NE(comments, std::string::npos);
    hugeVendor.replace(comments + 7, 4, "\xff\xff\xff\xff");
    // The damaged inputs run from nothing at all to a right signature followed by filler. The
    // untouched file comes last and shows that the refusals are due to the damage and not to how
    // the files are written.
    const struct {
        std::string bytes;
        bool decodes;
    } cases[] = {
        {"", false},
        {"OggS", false},
        {whole.substr(0, 200), false},  // the headers cut short
        {whole.substr(0, whole.size() / 2), false},
        {"OggS" + std::string(4000, '\x7f'), false},
        {hugeVendor, false},
        {whole, true},
    };
    for (const auto& c : cases) {
        const std::string path = folder.path() + "/x.ogg";
        std::ofstream(path, std::ios::binary) << c.bytes;
        ot::SoundClip clip;
        clip.path = path;
        // A refusal by either step counts, and decode() runs only on what probe() accepted.
        const bool ok = clip.probe() && clip.decode();
        EXPECT_EQ(ok, c.decodes) << c.bytes.size() << " bytes";
        if (!ok) continue;
        // Seconds times rate gives frames, which equals the sample count because this clip has one
        // channel. Rounding absorbs the error of the floating-point length.
        EXPECT_EQ(clip.samples.size(), static_cast<size_t>(std::lround(clip.lengthSeconds * clip.sampleRate)));
        EXPECT_GT(clip.loopEnd, clip.loopStart);
    }
}

// No clip carries a DC offset, and every clip but the engine loop starts and ends at silence,
// so starting or cutting one never clicks.
TEST(Assets, SoundsHaveNoDcAndOneShotsFadeAtBothEnds) {
    for (const std::string& n : documentedNames("Sounds")) {
        const Clip c = decode(n);
        // This also keeps the division below away from zero. A sound that does not decode at all
        // is reported by EverySoundIsAudibleAndMasteredBelowMinusOneDb.
        if (c.samples.size() < 100) continue;  // songs are not sampled files
        double sum = 0;
        int peak = 0;
        for (std::int16_t v : c.samples) sum += v, peak = std::max(peak, std::abs(static_cast<int>(v)));
        // The mean of all samples must stay within 0.4% of full scale, about 131.
        EXPECT_LT(std::fabs(sum / c.samples.size()), 0.004 * 32767) << n << " has a DC offset";
        // The skip comes after the offset check, so the engine loops are still held to that one.
        if (n == "engine" || n == "engine_load") continue;  // loops: their end runs into their start
        // The limit follows the clip's own peak: 20000 allows values below 402. The extra 2 leaves
        // quiet clips room for rounding.
        EXPECT_LT(std::abs(static_cast<int>(c.samples.front())), peak / 50 + 2) << n << " starts with a step";
        EXPECT_LT(std::abs(static_cast<int>(c.samples.back())), peak / 50 + 2) << n << " ends with a step";
    }
}

}  // namespace
