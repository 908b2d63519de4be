// The engine's second layer: it follows the engine's pitch with a slight waver, grows with the
// throttle, stops with the engine, and never touches the engine's own source.
#include "support/TestSupport.hpp"

#include "track/MotorVivo.hpp"
#include "track/PistaLines.hpp"

#include <cmath>

using namespace ot;
using namespace ot::test;

namespace {
// The engine's pitch frame by frame over a drive: 3 s of throttle, then 2 s coasting.
std::vector<float> enginePitches(bool withLayer, std::vector<float>* layerPitch = nullptr,
                                 std::vector<float>* layerVolume = nullptr) {
    auto e = makeEngine();
    load(*e, "PlayCarComum");
    if (!withLayer) object(*e, "MotorCarga").setActive(false);
    auto* pista = find<PistaLines>(*e);
    std::vector<float> out;
    for (int f = 0; f < 300; ++f) {
        if (f == 0) press(*e, Key::W);
        if (f == 180) release(*e, Key::W);
        step(*e);
        out.push_back(pista->motor->pitch);
        if (layerPitch) layerPitch->push_back(object(*e, "MotorCarga").audio->pitch);
        if (layerVolume) layerVolume->push_back(object(*e, "MotorCarga").audio->volume);
    }
    return out;
}
}  // namespace

TEST(EngineLayer, FollowsThePitchAndTheThrottleAndLeavesTheEngineAlone) {
    std::vector<float> layerPitch, layerVolume;
    const std::vector<float> with = enginePitches(true, &layerPitch, &layerVolume);
    EXPECT_EQ(with, enginePitches(false)) << "the engine's own pitch is the track's alone";
    bool wavers = false;
    for (size_t f = 10; f < with.size(); ++f) {
        EXPECT_NEAR(layerPitch[f] / with[f], 1.0f, 0.02f) << "frame " << f;
        if (std::fabs(layerPitch[f] / with[f] - 1.0f) > 0.002f) wavers = true;
    }
    EXPECT_TRUE(wavers) << "a steady speed still moves a little";
    // Under throttle it is loud; coasting it falls back to its idle share.
    EXPECT_GT(layerVolume[170], 1.8f * layerVolume[299]);
    EXPECT_GT(layerVolume[299], 0.0f);
}

TEST(EngineLayer, StopsWithTheEngineWhenTheRaceIsLost) {
    auto e = makeEngine();
    load(*e, "PlayCarComum");
    auto* pista = find<PistaLines>(*e);
    press(*e, Key::W);
    steps(*e, 60);
    AudioSource& layer = *object(*e, "MotorCarga").audio;
    EXPECT_TRUE(layer.isPlaying());
    pista->cenario = 16;
    pista->timeMudaTempo = 0.001f;
    steps(*e, 60);
    ASSERT_TRUE(pista->gameOver);
    EXPECT_FALSE(layer.isPlaying()) << "faded out and stopped with the engine";
}
