// What the player hears, measured on the mix a loopback device renders: the intro never falls
// silent, a race piece that comes round again does so without a gap, and a race at speed has
// no clicks.
#include "support/TestSupport.hpp"

#include "autopilot/Autopilot.hpp"
#include "platform/Song.hpp"
#include "platform/al/OpenAL.hpp"
#include "state/GameControles.hpp"

#include <algorithm>
#include <cmath>
#include <dirent.h>

using namespace ot;
using namespace ot::test;

namespace {

// RMS of each 50 ms window of the mix (both channels).
std::vector<double> windows(const std::vector<float>& stereo, int rate) {
    const size_t w = static_cast<size_t>(rate / 20);
    std::vector<double> out;
    for (size_t f = 0; (f + w) * 2 <= stereo.size(); f += w) {
        double sum = 0;
        for (size_t i = 2 * f; i < 2 * (f + w); ++i) sum += static_cast<double>(stereo[i]) * stereo[i];
        out.push_back(std::sqrt(sum / static_cast<double>(2 * w)));
    }
    return out;
}

double dB(double x) { return 20 * std::log10(std::max(x, 1e-10)); }

double rms(const std::vector<double>& w, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += w[i] * w[i];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0;
}

// The quietest 50 ms window within a second of `at` (seconds), in dB under `level`.
double deepestDipNear(const std::vector<double>& w, double at, double level) {
    const size_t c = static_cast<size_t>(at * 20), lo = c > 20 ? c - 20 : 0, hi = std::min(w.size(), c + 20);
    double q = 1e9;
    for (size_t i = lo; i < hi; ++i) q = std::min(q, w[i]);
    return dB(level) - dB(q);
}

// Sharp steps of the left channel: a sample-to-sample step above 8 times the steps' RMS over
// the 10 ms around it (and above 1 % of full scale), counted at most once a millisecond.
int clicks(const std::vector<float>& stereo, int rate) {
    const size_t n = stereo.size() / 2, ms = static_cast<size_t>(rate / 1000), half = 5 * ms;
    std::vector<double> sq(n, 0.0);
    for (size_t i = 1; i < n; ++i) {
        const double d = stereo[2 * i] - stereo[2 * i - 2];
        sq[i] = d * d;
    }
    std::vector<double> sum(n + 1, 0.0);
    for (size_t i = 0; i < n; ++i) sum[i + 1] = sum[i] + sq[i];
    int count = 0;
    size_t last = 0;
    for (size_t i = half + 1; i + half < n; ++i) {
        const double step = std::sqrt(sq[i]);
        if (step < 0.01 || (count && i - last < ms)) continue;
        const double rms = std::sqrt((sum[i + half] - sum[i - half]) / static_cast<double>(2 * half));
        if (step > 8 * rms) {
            ++count;
            last = i;
        }
    }
    return count;
}

class Heard : public ::testing::Test {
protected:
    void SetUp() override {
        std::string err;
        out = createOpenALLoopback(err);
        if (!out) GTEST_SKIP() << err;
        engine->setAudio(out.get());
    }
    void TearDown() override { engine.reset(); }
    // One game frame, and the mix of its 1/60 s.
    void frame() {
        step(*engine);
        const int n = out->sampleRate() / 60;
        const size_t at = mix.size();
        mix.resize(at + static_cast<size_t>(n) * 2);
        out->renderSamples(mix.data() + at, n);
    }
    std::unique_ptr<Engine> engine = makeEngine();
    std::unique_ptr<OpenAlLoopback> out;
    std::vector<float> mix;
};

}  // namespace

TEST_F(Heard, TheIntroNeverFallsSilentForHalfASecond) {
    load(*engine, "TelaIntro");
    frame();
    // Its piece follows the player's music volume, as every piece does.
    EXPECT_NEAR(object(*engine, "IntroMusica").audio->volume, GameControles::musicVol * 0.9f, 1e-4f);
    int frames = 1;
    while (engine->scene()->name() == "TelaIntro" && frames < 60 * 20) {
        frame();
        ++frames;
    }
    ASSERT_EQ(engine->scene()->name(), "TelaPlay") << "the intro ends in the menu";
    for (int i = 0; i < 60; ++i) frame();  // and on into the menu's music
    const std::vector<double> w = windows(mix, out->sampleRate());
    size_t run = 0, longest = 0, at = 0;
    for (size_t i = 0; i < w.size(); ++i) {
        run = dB(w[i]) < -60 ? run + 1 : 0;
        if (run > longest) longest = run, at = i + 1 - run;
    }
    EXPECT_LE(longest * 0.05, 0.5) << "silent for " << longest * 0.05 << " s from " << at * 0.05 << " s";
}

// The race scene's piece of the first day, heard through its first pass and into the next.
TEST_F(Heard, TheRacePieceComesRoundAgainWithoutAGap) {
    GameControles::soundVol = 0;  // the music alone: the engine idles from the start
    load(*engine, "PlayCarComum");
    SceneObject* music = nullptr;
    engine->scene()->visit([&](SceneObject& o) {
        if (o.audio && o.audio->clip() && o.audio->clip()->name == "music_race1") music = &o;
    });
    ASSERT_NE(music, nullptr);
    std::string err;
    const double length = songLength(music->audio->clip()->path, err);
    ASSERT_GT(length, 10) << err;
    while (mix.size() / 2 < static_cast<size_t>((length + 1.5) * out->sampleRate())) frame();
    const std::vector<double> w = windows(mix, out->sampleRate());
    const double level = rms(w, 20, static_cast<size_t>((length - 1) * 20));
    EXPECT_GT(dB(level), -40) << "the music plays";
    EXPECT_LE(deepestDipNear(w, length, level), 10.0) << "at the loop point, " << length << " s";
    GameControles::resetDefaults();
}

// Half a minute of racing with the autopilot, music and engine and traffic together.
TEST_F(Heard, ARaceAtSpeedHasNoClicks) {
    load(*engine, "PlayCarComum");
    autopilot::Autopilot pilot;
    for (int f = 0; f < 60 * 30; ++f) {
        pilot.drive(*engine);
        frame();
    }
    const int n = clicks(mix, out->sampleRate());
    EXPECT_LE(n, 3) << n << " sharp steps in 30 s";
}

// Every piece of the game as a looping source plays it: its end runs into its start.
TEST(MusicLoops, EveryPieceRunsFromItsEndIntoItsStartAtItsOwnLevel) {
    const std::string dir = std::string(OT_TEST_DATA_DIR) + "/assets/sounds/";
    std::vector<std::string> songs;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n.size() > 5 && n.compare(n.size() - 5, 5, ".song") == 0) songs.push_back(n);
        }
        closedir(d);
    }
    ASSERT_GE(songs.size(), 8u);
    for (const std::string& name : songs) {
        std::vector<std::int16_t> pcm;
        int rate = 0, channels = 0;
        std::string err;
        ASSERT_TRUE(renderSong(dir + name, pcm, rate, channels, err)) << err;
        ASSERT_EQ(channels, 2);
        std::vector<float> twice;
        for (int pass = 0; pass < 2; ++pass)
            for (std::int16_t v : pcm) twice.push_back(v / 32768.0f);
        const double length = static_cast<double>(pcm.size()) / 2 / rate;
        EXPECT_NEAR(length, songLength(dir + name, err), 0.01) << name << ": a loop is exactly its length";
        const std::vector<double> w = windows(twice, rate);
        const double level = rms(w, 0, w.size() / 2);
        EXPECT_LE(deepestDipNear(w, length, level), 10.0) << name;
        // No step where the end meets the start: the jump there is like the wave's own steps.
        const size_t end = pcm.size() - 2;
        const float jump = std::fabs(static_cast<float>(pcm[0]) - static_cast<float>(pcm[end])) / 32768.0f;
        double steps = 0;
        for (size_t i = 2; i < pcm.size(); i += 2) steps += std::fabs(pcm[i] - pcm[i - 2]) / 32768.0;
        EXPECT_LT(jump, 8 * steps / (static_cast<double>(pcm.size()) / 2)) << name << ": a click at the loop";
    }
}
