// The process-wide settings: their defaults, and that scene loads leave them alone.
#include "track/TrackScene.hpp"

#include "dashboard/AvisoMeta.hpp"
#include "input/SetasOcultas.hpp"
#include "platform/Services.hpp"
#include "screens/TelaOptions.hpp"
#include "state/GameControles.hpp"

using namespace ot;
using namespace ot::test;
using namespace track_test;

TEST(Settings, FreshDefaults) {
    // makeEngine resets the process-wide settings first, so values left by an earlier test in this
    // process can't reach these checks.
    auto e = makeEngine();
    EXPECT_FLOAT_EQ(GameControles::desFator, 2.6f);
    EXPECT_FLOAT_EQ(GameControles::inerFator, 4.2f);
    EXPECT_FLOAT_EQ(GameControles::musicVol, 0.52f);
    EXPECT_FLOAT_EQ(GameControles::soundVol, 0.62f);
    EXPECT_TRUE(GameControles::Ingles);
    EXPECT_FALSE(GameControles::Portugues);
    EXPECT_FALSE(GameControles::gamePausado);
    EXPECT_FALSE(GameControles::sairGame);
    EXPECT_TRUE(GameControles::strPts.empty());
    EXPECT_EQ(GameControles::cars + GameControles::pontos + GameControles::fase + GameControles::maxKmh +
                  GameControles::numBand,
              0);
    EXPECT_TRUE(TelaOptions::Kmh);
    EXPECT_FALSE(TelaOptions::Mph);
}

// The statics of other classes register their own reset: a new game shows the goal card
// and hides the touch arrows again, in the unit and with the rumble of a fresh start.
TEST(Settings, ANewGamePutsBackTheStaticsOfOtherClassesToo) {
    AvisoMeta::vista = true;
    SetasOcultas::tocado = true;
    TelaOptions::Kmh = false;
    TelaOptions::Mph = true;
    Rumble::enabled = false;
    GameControles::resetDefaults();
    EXPECT_FALSE(AvisoMeta::vista);
    EXPECT_FALSE(SetasOcultas::tocado);
    EXPECT_TRUE(TelaOptions::Kmh);
    EXPECT_FALSE(TelaOptions::Mph);
    EXPECT_TRUE(Rumble::enabled);
}

TEST(Settings, SurviveSceneLoadsAndReachTheTrackEachFrame) {
    auto e = makeEngine();
    // Set after makeEngine, which would undo them. Each value differs from its default (1.5
    // against 4.2, 0.1 against 0.62), so a load that reset the settings would show.
    GameControles::inerFator = 1.5f;
    GameControles::soundVol = 0.1f;
    GameControles::maxKmh = 300;
    TelaOptions::Kmh = false;
    TelaOptions::Mph = true;
    load(*e, "PlayCarComum");
    step(*e);
    load(*e, "PlayCarComum");  // a second race in the same process
    step(*e);
    EXPECT_FLOAT_EQ(GameControles::inerFator, 1.5f);
    EXPECT_FALSE(TelaOptions::Kmh);
    // At least, not equal: a higher maximum reached in the race passes, a reset to 0 fails.
    EXPECT_GE(GameControles::maxKmh, 300);
    auto* pista = find<PistaLines>(*e);
    // The test wrote only the static settings, so 1.5 here and 0.1 in the audio source must have
    // been carried over by the track.
    EXPECT_FLOAT_EQ(pista->inerFator, 1.5f);
    EXPECT_FLOAT_EQ(pista->object().audio->volume, 0.1f);
}
