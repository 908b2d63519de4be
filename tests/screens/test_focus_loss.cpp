// Looking away during a race opens the pause panel, and the paused race stays silent.
#include "support/TestSupport.hpp"

#include "state/GameControles.hpp"
#include "track/PistaLines.hpp"

using namespace ot;
using namespace ot::test;

TEST(FocusLoss, OpensThePausePanelAndReleasesTheHeldKeys) {
    auto e = makeEngine();
    load(*e, "PlayCarComum");
    press(*e, Key::W);
    steps(*e, 30);
    auto* track = find<PistaLines>(*e);
    ASSERT_NE(track, nullptr);
    const float v = track->Velo;
    EXPECT_GT(v, 0);
    e->input.focusLost();
    steps(*e, 2);
    EXPECT_TRUE(GameControles::gamePausado);
    EXPECT_FALSE(e->input.key(Key::W));
    EXPECT_EQ(e->time.timeScale(), 0.0f);
    ASSERT_TRUE(track->object().audio);
    EXPECT_TRUE(track->object().audio->mute);
    steps(*e, 30);
    EXPECT_FLOAT_EQ(track->Velo, v);  // frozen while paused
}
