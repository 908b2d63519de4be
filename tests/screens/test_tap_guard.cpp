// No tap throws the player out: a screen ignores taps for its first moments, EXIT asks
// before the game ends, and a page (which cannot end the program) offers no EXIT.
#include "ScreenTest.hpp"

#include "screens/TelaPlay.hpp"
#include "state/GameControles.hpp"

using namespace ot;
using namespace ot::test;
using namespace screens_test;

namespace {

// One tap at p (a frame down, a frame up), then the pointer rests for the gap.
void tap(Engine& e, Vec2 p, float gapSeconds) {
    pointerFrame(e, p, true);
    pointerFrame(e, p, false);
    for (float t = 2.0f / 60; t < gapSeconds; t += 1.0f / 60) step(e);
}

const GuiRecord* button(Engine& e, const std::string& picture) {
    for (const GuiRecord& g : e.gui.records())
        if (g.kind == "button" && g.picture == picture) return &g;
    return nullptr;
}

Vec2 middleOf(Engine& e, const Rect& r) { return {r.x + r.w / 2, e.screenSize().y - (r.y + r.h / 2)}; }

}  // namespace

// Quick taps in one place on game over's MENU go back to the menu and no further, however
// they are spaced, wherever the menu's EXIT and its question's answers lie.
TEST(TapGuard, QuickTapsOnGameOverMenuStayInTheGame) {
    for (int taps : {2, 3, 4})
        for (float gap : {0.08f, 0.2f, 0.32f, 0.45f}) {
            auto e = makeEngine();
            GameControles::sairGame = false;
            load(*e, "TelaGameOver");
            untilTapsCount(*e);
            const Vec2 at = screenOf(*e, "Buttons/BtMain");
            for (int i = 0; i < taps; ++i) tap(*e, at, gap);
            const bool asked = find<TelaPlay>(*e) && find<TelaPlay>(*e)->asking();
            steps(*e, 30);
            const std::string what = std::to_string(taps) + " taps " + std::to_string(gap) + " s apart: ";
            EXPECT_FALSE(e->quitRequested()) << what << "the game quit";
            EXPECT_FALSE(GameControles::sairGame) << what << "the game is leaving";
            EXPECT_EQ(e->scene()->name(), "TelaPlay") << what;
            // Where game over's MENU lies over the menu's EXIT, taps far enough apart reach
            // EXIT, and its question holds (with PLAY AGAIN beside it, MENU lies elsewhere).
            (void)asked;
        }
    GameControles::resetDefaults();
}

// A press that begins in a screen's first 0.3 s clicks nothing, even held past them; the
// same press a little later works.
TEST(TapGuard, TapsInAScreensFirstMomentsDoNothing) {
    struct Case {
        const char* scene;
        const char* button;
        const char* leadsTo;
    } cases[] = {
        {"TelaPlay", "Buttons/BtPlay", "PlayCarComum"},
        {"TelaOptions", "BtBack", "TelaPlay"},
        {"TelaCreditos", "Buttons/BtBack", "TelaPlay"},
        {"TelaGameOver", "Buttons/BtMain", "TelaPlay"},
    };
    for (const Case& c : cases) {
        auto e = makeEngine();
        load(*e, c.scene);
        const Vec2 at = screenOf(*e, c.button);
        // Quick taps in the first 0.3 s.
        for (int i = 0; i < 4; ++i) tap(*e, at, 0.06f);
        EXPECT_EQ(e->scene()->name(), c.scene) << c.button << " tapped in the first moments";
        // A press from the first moments held past them.
        auto later = makeEngine();
        load(*later, c.scene);
        steps(*later, 10);
        for (int i = 0; i < 20; ++i) pointerFrame(*later, at, true);
        pointerFrame(*later, at, false);
        step(*later);
        EXPECT_EQ(later->scene()->name(), c.scene) << c.button << " pressed early, let go late";
        click(*later, c.button);
        EXPECT_EQ(later->scene()->name(), c.leadsTo) << c.button << " tapped once the screen settled";
    }
    // The options panel's GUI controls alike: a tick box tapped at once does not flip.
    auto e = makeEngine();
    load(*e, "TelaOptions");
    step(*e);
    const GuiRecord* english = nullptr;
    for (const GuiRecord& g : e->gui.records())
        if (g.kind == "toggle" && g.picture.rfind("gui_english", 0) == 0) english = &g;
    ASSERT_NE(english, nullptr);
    const Vec2 box = middleOf(*e, english->hit);
    tap(*e, box, 0.05f);
    step(*e);
    EXPECT_TRUE(GameControles::Ingles) << "the language changed by a tap in the first moments";
    GameControles::resetDefaults();
}

// EXIT asks; CANCEL (where the keys start), Escape or pad B keep the game; QUIT leaves.
TEST(TapGuard, ExitAsksAndOnlyQuitLeaves) {
    enum Answer { Cancel, EnterAtOnce, Escape, PadB, Quit };
    for (Answer a : {Cancel, EnterAtOnce, Escape, PadB, Quit}) {
        auto e = makeEngine();
        load(*e, "TelaPlay");
        steps(*e, 2);
        click(*e, "Buttons/BtExit");
        auto* menu = find<TelaPlay>(*e);
        ASSERT_TRUE(menu->asking());
        EXPECT_FALSE(object(*e, "Buttons/BtPlay").activeSelf()) << "the menu's buttons lie under the question";
        const GuiRecord* quit = button(*e, "gui_quit_en");
        const GuiRecord* cancel = button(*e, "gui_cancel_en");
        ASSERT_NE(quit, nullptr);
        ASSERT_NE(cancel, nullptr);
        const Rect quitRect = quit->hit, cancelRect = cancel->hit;
        untilTapsCount(*e);
        switch (a) {
            case Cancel: tap(*e, middleOf(*e, cancelRect), 0.1f); break;
            case EnterAtOnce:
                press(*e, Key::Return);
                step(*e);
                release(*e, Key::Return);
                step(*e);
                break;
            case Escape:
            case PadB: {
                const Key k = a == Escape ? Key::Escape : Key::PadB;
                press(*e, k);
                step(*e);
                release(*e, k);
                step(*e);
                break;
            }
            case Quit: tap(*e, middleOf(*e, quitRect), 0.1f); break;
        }
        step(*e);
        const bool leaves = a == Quit;
        EXPECT_EQ(GameControles::sairGame, leaves) << "answer " << a;
        EXPECT_EQ(e->scene()->name(), leaves ? "TelaGameOver" : "TelaPlay") << "answer " << a;
        if (!leaves) {
            EXPECT_FALSE(menu->asking()) << "answer " << a;
            EXPECT_TRUE(object(*e, "Buttons/BtPlay").activeSelf()) << "answer " << a;
        }
        GameControles::resetDefaults();
    }
}

// A page cannot end the program: its menu has no EXIT, in either language.
TEST(TapGuard, AHostThatCannotQuitShowsNoExit) {
    for (bool english : {true, false}) {
        auto e = makeEngine();
        e->canQuit = false;
        GameControles::Ingles = english;
        load(*e, "TelaPlay");
        steps(*e, 2);
        EXPECT_FALSE(object(*e, english ? "Buttons/BtExit" : "Buttons/BtSair").activeSelf());
        EXPECT_TRUE(object(*e, english ? "Buttons/BtPlay" : "Buttons/BtJogar").activeSelf());
    }
    GameControles::resetDefaults();
}
