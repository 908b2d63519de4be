// The options screen by keyboard and pad alone: the drive keys drive, the menu and the
// settings panel are a ring reached with Tab / Shift+Tab or the pad's shoulders.
#include "DriveFixture.hpp"

#include "input/InputController.hpp"
#include "screens/TelaOptions.hpp"

#include <algorithm>

using namespace ot;

namespace {

class Keys : public drive::Drive {
protected:
    void SetUp() override {
        open();
        ic = test::find<InputController>(*e);
        ASSERT_NE(ic, nullptr);
        steps(2);
    }
    void tap(Key k, bool shift = false) {
        if (shift) test::press(*e, Key::LShift);
        test::press(*e, k);
        step();
        test::release(*e, k);
        if (shift) test::release(*e, Key::LShift);
        step();
    }
    void hold(Key k, int frames) {
        test::press(*e, k);
        steps(frames);
        test::release(*e, k);
        step();
    }
    int buttonIndex(const std::string& name) const {
        const auto& b = ic->buttons();
        return static_cast<int>(std::find_if(b.begin(), b.end(), [&](SceneObject* o) { return o->name == name; }) -
                                b.begin());
    }
    // The panel's controls that take the focus, in pass order.
    enum { Music, Sound, Curves, AutoCurves, English, Portugues, Inertia, Steering, Count };
    InputController* ic = nullptr;
};

}  // namespace

TEST_F(Keys, DriveKeysDriveAndMoveNoHighlight) {
    test::press(*e, Key::Up);
    steps(40);
    EXPECT_GT(pista->Velo, 0.0f) << "Up accelerates";
    EXPECT_EQ(ic->highlighted(), nullptr);
    EXPECT_EQ(e->gui.focus(), -1);
    test::release(*e, Key::Up);
    for (Key k : {Key::Down, Key::Left, Key::Right, Key::Return}) {
        test::press(*e, k);
        step();
        test::release(*e, k);
        step();
    }
    EXPECT_EQ(ic->highlighted(), nullptr);
    EXPECT_TRUE(TelaOptions::Kmh) << "a later Enter switched nothing";
    EXPECT_EQ(e->scene()->name(), "TelaOptions");
}

TEST_F(Keys, TabReachesTheButtonsAndTheSettingsPanelByKeyboardOnly) {
    const int buttons = static_cast<int>(ic->buttons().size());
    ASSERT_EQ(buttons, 3);
    // Tab to the mph button, Enter: mph.
    for (int i = 0; i <= buttonIndex("BtMph"); ++i) tap(Key::Tab);
    EXPECT_EQ(ic->highlighted()->name, "BtMph");
    tap(Key::Return);
    EXPECT_TRUE(TelaOptions::Mph);
    // On through the buttons into the panel: the music slider; Right raises the music.
    while (e->gui.focus() != Music) tap(Key::Tab);
    EXPECT_EQ(ic->highlighted(), nullptr);
    const float music = GameControles::musicVol;
    hold(Key::Right, 3);
    EXPECT_GT(GameControles::musicVol, music);
    // The language toggles are a choice: Enter on Portuguese picks it, on English English.
    for (int i = Music; i < Portugues; ++i) tap(Key::Tab);
    EXPECT_EQ(e->gui.focus(), Portugues);
    tap(Key::Return);
    EXPECT_FALSE(GameControles::Ingles);
    tap(Key::Tab, true);
    EXPECT_EQ(e->gui.focus(), English);
    tap(Key::Return);
    EXPECT_TRUE(GameControles::Ingles);
    // The curve slider steps whole levels; the steering slider, Left toward the larger divisor.
    for (int i = English; i > Curves; --i) tap(Key::Tab, true);
    tap(Key::Left);
    EXPECT_EQ(pista->posC, 1);
    for (int i = Curves; i < Steering; ++i) tap(Key::Tab);
    const float steering = GameControles::desFator;
    tap(Key::Left);
    EXPECT_GT(GameControles::desFator, steering);
    // Past the last control the keys drive again; Shift+Tab from there goes to the last one.
    tap(Key::Tab);
    EXPECT_EQ(e->gui.focus(), -1);
    tap(Key::Tab, true);
    EXPECT_EQ(e->gui.focus(), Steering);
}

TEST_F(Keys, WithAControlFocusedTheArrowsWorkItAndSteerNothing) {
    test::press(*e, Key::W);
    steps(60);
    hold(Key::Right, 1);
    test::press(*e, Key::Right);
    step();
    EXPECT_NE(car->desL, 0.0f) << "driving: Right steers";
    test::release(*e, Key::Right);
    step();
    for (int i = 0; i <= 3 + Sound; ++i) tap(Key::Tab);
    ASSERT_EQ(e->gui.focus(), Sound);
    test::press(*e, Key::Right);
    step();
    EXPECT_EQ(car->desL, 0.0f) << "Right belongs to the sound slider now";
    test::release(*e, Key::Right);
    test::release(*e, Key::W);
    step();
}

TEST_F(Keys, PadShouldersReachTheMenuAndBGoesBack) {
    for (int i = 0; i <= buttonIndex("BtMph"); ++i) tap(Key::PadRightShoulder);
    tap(Key::PadA);
    EXPECT_TRUE(TelaOptions::Mph);
    for (int i = 0; i <= buttonIndex("BtMph"); ++i) tap(Key::PadLeftShoulder);
    EXPECT_EQ(ic->highlighted(), nullptr);
    EXPECT_EQ(e->gui.focus(), -1) << "before the first button: driving";
    tap(Key::PadLeftShoulder);
    EXPECT_EQ(e->gui.focus(), Steering) << "backwards round to the panel's end";
    // The d-pad's up and down walk the ring too: down from the end is driving again.
    tap(Key::PadDown);
    EXPECT_EQ(e->gui.focus(), -1);
    tap(Key::PadUp);
    EXPECT_EQ(e->gui.focus(), Steering);
    tap(Key::PadB);
    EXPECT_EQ(e->scene()->name(), "TelaPlay");
}
