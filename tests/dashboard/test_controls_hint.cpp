// The controls shown at the start of the first race of a session, and the goal card beside
// them; the menu's demo, which tells how to take the car and uses neither up.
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
    for (const GuiRecord& g : e->gui.records())
        if (g.picture.rfind("hint_", 0) == 0) {
            EXPECT_LT(g.rect.y + g.rect.h, 720 * 0.46f) << g.picture;
        }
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

// The menu is left alone until its demo runs; the demo calls the player in the words of the
// input used on the menu; the player takes over, and then the first race the player starts
// shows the goal card and the controls hint that the demo did not show.
TEST(ControlsHint, TheGoalCardAndTheHintWaitThroughTheDemoForThePlayersFirstRace) {
    struct Case {
        const char* used;
        bool english;
        const char* invite;
        const char* hint;
    } cases[] = {{"keys", true, "demo_play_keys_en", "hint_keys_en"},
                 {"touch", false, "demo_play_touch_pt", "hint_touch_pt"},
                 {"pad", true, "demo_play_pad_en", "hint_pad_en"}};
    for (const Case& c : cases) {
        auto e = makeEngine();
        GameControles::Ingles = c.english;
        GameControles::Portugues = !c.english;
        load(*e, "TelaPlay");
        const std::string used = c.used;
        const auto touchOnce = [&] {
            e->input.touchEvent(1, TouchPhase::Began, {5, 5});
            step(*e);
            e->input.touchEvent(1, TouchPhase::Ended, {5, 5});
            step(*e);
        };
        if (used == "pad") {
            press(*e, Key::PadA);
            step(*e);
            release(*e, Key::PadA);
        } else if (used == "touch") {
            touchOnce();
        } else {
            press(*e, Key::Down);
            step(*e);
            release(*e, Key::Down);
        }
        steps(*e, static_cast<int>(60 * DemoState::kIdleSeconds) + 5);
        ASSERT_EQ(e->scene()->name(), "PlayCarComum") << c.used << ": the demo runs";
        ASSERT_TRUE(DemoState::running);
        steps(*e, 60 * 2);
        SceneObject& card = object(*e, "CamMan/Camera/Mostrador/Meta");
        EXPECT_FALSE(card.renderer->enabled) << c.used << ": the demo tells no one the goal";
        EXPECT_EQ(hintShown(*e), "") << c.used;
        Renderer& invite = *object(*e, "CamMan/Camera/DemoConvite").renderer;
        EXPECT_TRUE(invite.enabled) << c.used;
        EXPECT_EQ(invite.material.texture->name, c.invite) << "the pilot's own keys are not the player's";
        // The player takes the car back with the same input; the menu comes back.
        if (used == "touch") touchOnce();
        else {
            press(*e, used == "pad" ? Key::PadA : Key::Down);
            step(*e);
            release(*e, used == "pad" ? Key::PadA : Key::Down);
            step(*e);
        }
        ASSERT_EQ(e->scene()->name(), "TelaPlay") << c.used;
        load(*e, "PlayCarComum");  // the menu's play
        steps(*e, 2);
        SceneObject& own = object(*e, "CamMan/Camera/Mostrador/Meta");
        EXPECT_TRUE(own.renderer->enabled) << c.used << ": the player's first race shows the goal";
        EXPECT_FALSE(object(*e, "CamMan/Camera/DemoConvite").renderer->enabled) << c.used;
        EXPECT_EQ(hintShown(*e), c.hint) << c.used;
    }
    GameControles::resetDefaults();
}
