// The controls shown at the start of the first race of a session.
#include "autopilot/Demo.hpp"
#include "dashboard/ControlsHint.hpp"
#include "state/GameControles.hpp"
#include "support/TestSupport.hpp"

using namespace ot;
using namespace ot::test;

namespace {
// The hint picture of the last GUI pass, "" when none.
std::string hintShown(Engine& e) {
    for (const GuiRecord& r : e.gui.records())
        if (r.picture.rfind("hint_", 0) == 0) return r.picture;
    return "";
}
}  // namespace

TEST(ControlsHint, FirstRaceShowsTheLastUsedInputInThePlayersLanguage) {
    struct Case {
        const char* used;
        bool english;
        const char* picture;
    } cases[] = {{"keys", true, "hint_keys_en"},  {"pad", true, "hint_pad_en"},  {"touch", true, "hint_touch_en"},
                 {"keys", false, "hint_keys_pt"}, {"pad", false, "hint_pad_pt"}, {"touch", false, "hint_touch_pt"}};
    for (const Case& c : cases) {
        auto e = makeEngine();
        GameControles::Ingles = c.english;
        // The menu was worked with this input; the race starts.
        load(*e, "TelaPlay");
        const std::string used = c.used;
        if (used == "pad") {
            press(*e, Key::PadA);
            step(*e);
            release(*e, Key::PadA);
        } else if (used == "touch") {
            e->input.touchEvent(1, TouchPhase::Began, {5, 5});
            step(*e);
            e->input.touchEvent(1, TouchPhase::Ended, {5, 5});
        } else {
            press(*e, Key::Down);
            step(*e);
            release(*e, Key::Down);
        }
        step(*e);
        load(*e, "PlayCarComum");
        steps(*e, 2);
        EXPECT_EQ(hintShown(*e), c.picture) << c.used;
    }
}

TEST(ControlsHint, StaysAFewSecondsOfRacingOverTheSkyAndNeverComesBackInASession) {
    auto e = makeEngine();
    load(*e, "PlayCarComum");
    step(*e);
    auto* hint = find<ControlsHint>(*e);
    ASSERT_NE(hint, nullptr);
    // Above the road: the strip ends above the middle of the screen.
    const Rect r = ControlsHint::place(1280, 720);
    EXPECT_LT(r.y + r.h, 720 * 0.46f);
    // Switching to the pad while it shows switches the picture.
    press(*e, Key::PadRightTrigger);
    step(*e);
    EXPECT_EQ(hintShown(*e), "hint_pad_en");
    release(*e, Key::PadRightTrigger);
    // A pause hides it and stops the count.
    const int racing = static_cast<int>(hint->seconds * 60);
    steps(*e, racing / 2);
    GameControles::gamePausado = true;
    steps(*e, racing);
    EXPECT_EQ(hintShown(*e), "");
    GameControles::gamePausado = false;
    e->time.setTimeScale(1);
    step(*e);
    EXPECT_EQ(hintShown(*e), "hint_pad_en");
    steps(*e, racing / 2 + 2);
    EXPECT_EQ(hintShown(*e), "") << "gone after its seconds of racing";
    // The next race of the session starts without it.
    load(*e, "PlayCarComum");
    steps(*e, 2);
    EXPECT_EQ(hintShown(*e), "");
}

TEST(ControlsHint, TheMenusDemoRaceIsNoPlayersFirstRace) {
    auto e = makeEngine();
    DemoState::hookRecords();
    DemoState::begin();
    load(*e, "PlayCarComum");
    steps(*e, 2);
    EXPECT_EQ(hintShown(*e), "") << "nobody to tell";
    DemoState::end();
    load(*e, "PlayCarComum");
    steps(*e, 2);
    EXPECT_EQ(hintShown(*e), "hint_keys_en") << "the player's own first race";
}
