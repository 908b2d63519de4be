// Audio sources: their state without any device, and real samples out of OpenAL through
// a loopback device.
#include "support/TestSupport.hpp"

#include "platform/al/OpenAL.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

using namespace ot;
using namespace ot::test;

namespace {

// A 16-bit mono WAV of a sine tone, written for the test.
std::string writeTone(const std::string& name, float seconds, int rate = 22050) {
    static const TempFolder dir;  // this test program's own
    const std::string path = dir / (name + ".wav");
    const int n = static_cast<int>(seconds * rate);
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4);
    u32(36 + n * 2);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate * 2));
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(static_cast<std::uint32_t>(n * 2));
    for (int i = 0; i < n; ++i)
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(16000 * std::sin(2 * 3.14159265 * 440 * i / rate))));
    return path;
}

struct Rig {
    std::unique_ptr<Engine> engine = makeEngine();
    SoundClip clip;
    SceneObject* obj = nullptr;
    AudioSource& src() { return *obj->audio; }
    void build(const std::string& wavName, float seconds) {
        clip.name = wavName;
        clip.path = writeTone(wavName, seconds);
        Scene& s = loadText(*engine, R"({"objects": [{"name": "Speaker", "audio": {}}]})");
        obj = s.find("Speaker");
        src().setClip(&clip);
    }
    // A clip made by the generator, from the build's data folder.
    void buildFromData(const std::string& name) {
        clip.name = name;
        clip.path = std::string(OT_TEST_DATA_DIR) + "/assets/sounds/" + name + ".ogg";
        clip.probe();
        Scene& s = loadText(*engine, R"({"objects": [{"name": "Speaker", "audio": {}}]})");
        obj = s.find("Speaker");
        src().setClip(&clip);
    }
};

// The deepest dip of a stretch of the mix: the quietest 1 ms of the left channel against the
// median 1 ms. A steady sound stays near 1; a sound cut and started again dips towards 0.
float deepestDip(const std::vector<float>& stereo, size_t fromFrame, int rate) {
    const size_t w = static_cast<size_t>(rate / 1000);
    std::vector<float> rms;
    for (size_t f = fromFrame; (f + w) * 2 <= stereo.size(); f += w) {
        double sum = 0;
        for (size_t i = f; i < f + w; ++i) sum += static_cast<double>(stereo[2 * i]) * stereo[2 * i];
        rms.push_back(static_cast<float>(std::sqrt(sum / static_cast<double>(w))));
    }
    if (rms.empty()) return 0;
    std::vector<float> sorted = rms;
    std::sort(sorted.begin(), sorted.end());
    const float median = sorted[sorted.size() / 2];
    return median > 0 ? sorted.front() / median : 0.0f;
}

TEST(AudioWithoutDevice, SourcesKeepTheirStateAndClockThemselves) {
    Rig r;
    r.build("tone_state", 0.5f);
    ASSERT_EQ(r.engine->audio(), nullptr);
    AudioSource& a = r.src();
    a.play();
    EXPECT_TRUE(a.isPlaying());
    EXPECT_EQ(a.plays, 1);
    EXPECT_NEAR(r.clip.lengthSeconds, 0.5, 1e-3);
    steps(*r.engine, 20);  // a third of a second
    EXPECT_TRUE(a.isPlaying());
    // Setting the clip it already holds does not interrupt it.
    a.setClip(&r.clip);
    EXPECT_TRUE(a.isPlaying());
    steps(*r.engine, 20);
    EXPECT_FALSE(a.isPlaying());  // the clip ran out
    a.loop = true;
    a.play();
    steps(*r.engine, 60);
    EXPECT_TRUE(a.isPlaying());
    EXPECT_EQ(a.plays, 2);
    a.stop();
    EXPECT_FALSE(a.isPlaying());
}

TEST(AudioWithoutDevice, NoDeviceIsOneMessageNotACrash) {
    // With the null driver OpenAL has a device; without any driver it has none. Either
    // way the call returns cleanly.
    std::string err;
    auto dev = createOpenAL(err);
    if (!dev) EXPECT_FALSE(err.empty());
    else EXPECT_TRUE(dev->real());
}

class Loopback : public ::testing::Test {
protected:
    void SetUp() override {
        std::string err;
        out = createOpenALLoopback(err);
        if (!out) GTEST_SKIP() << err;
        rig.engine->setAudio(out.get());
    }
    void TearDown() override {
        // The sources go before the device.
        rig.engine.reset();
    }
    // Root mean square of the next 0.1 s of the mix.
    float loudness() {
        std::vector<float> buf(4800 * 2);
        out->renderSamples(buf.data(), 4800);
        double sum = 0;
        for (float v : buf) sum += static_cast<double>(v) * v;
        return static_cast<float>(std::sqrt(sum / static_cast<double>(buf.size())));
    }
    // The device takes changes a little later than they are made (its gains glide):
    // skip one block, then measure.
    float settled() {
        loudness();
        return loudness();
    }
    Rig rig;
    std::unique_ptr<OpenAlLoopback> out;
};

TEST_F(Loopback, APlayedClipComesOutAndStopMuteAndVolumeAreHeard) {
    rig.build("tone_loop", 2.0f);
    AudioSource& a = rig.src();
    EXPECT_LT(loudness(), 1e-4f);  // nothing playing yet
    a.play();
    const float full = loudness();
    EXPECT_GT(full, 0.05f);
    a.volume = 0.5f;
    step(*rig.engine);  // the frame mirrors volume, pitch, loop and mute into the device
    const float half = settled();
    EXPECT_NEAR(half / full, 0.5f, 0.1f);
    a.mute = true;
    step(*rig.engine);
    EXPECT_LT(settled(), 1e-4f);
    a.mute = false;
    step(*rig.engine);
    EXPECT_GT(settled(), 0.02f);
    a.stop();
    EXPECT_LT(settled(), 1e-4f);
    // Play starts from the start again.
    a.volume = 1;
    a.play();
    EXPECT_GT(loudness(), 0.05f);
}

TEST_F(Loopback, AClipThatEndedIsSilentAndALoopKeepsSounding) {
    rig.build("tone_short", 0.05f);
    AudioSource& a = rig.src();
    a.play();
    EXPECT_GT(loudness(), 0.01f);  // the 50 ms tone in the first 100 ms
    EXPECT_LT(loudness(), 1e-4f);
    a.loop = true;
    a.play();
    step(*rig.engine);
    loudness();
    EXPECT_GT(loudness(), 0.05f);  // still sounding long after one length
}

// The brake squeal is restarted by the game in every frame the key is held, and a device
// mixes in blocks that do not line up with the frames. Each restart is counted, but heard as
// one continuous squeal, without a dip at each mixer block.
TEST_F(Loopback, AClipRestartedEveryFrameSoundsAsOneContinuousSound) {
    rig.buildFromData("brake");
    AudioSource& a = rig.src();
    ASSERT_GT(rig.clip.loopStart, 0) << "the clip marks its periodic part";
    const int rate = out->sampleRate(), block = 1024, frames = 40;
    std::vector<float> mix;
    size_t rendered = 0;
    const long before = a.plays;
    for (int f = 0; f < frames; ++f) {
        a.play();
        while (rendered < static_cast<size_t>(rate) * (f + 1) / 60) {
            mix.resize((rendered + block) * 2);
            out->renderSamples(mix.data() + rendered * 2, block);
            rendered += block;
        }
    }
    EXPECT_EQ(a.plays - before, frames);
    const float dip = deepestDip(mix, static_cast<size_t>(rate / 20), rate);
    EXPECT_GT(dip, 0.5f) << "the squeal dips at the restarts";
}

}  // namespace
