// Menus without a mouse: arrows or the d-pad move a highlight, Enter or pad A clicks it.
#include "ScreenTest.hpp"
#include "support/TestSupport.hpp"

#include "input/ButtonBehaviour.hpp"
#include "input/InputController.hpp"
#include "state/GameControles.hpp"

using namespace ot;
using namespace ot::test;

namespace {
void tap(Engine& e, Key k) {
    press(e, k);
    step(e);
    release(e, k);
    step(e);
}
}  // namespace

TEST(KeyboardMenus, ArrowsMoveTheHighlightAndEnterClicksThroughTheButtonMessages) {
    auto e = makeEngine();
    load(*e, "TelaPlay");
    step(*e);
    auto* ic = find<InputController>(*e);
    ASSERT_NE(ic, nullptr);
    EXPECT_EQ(ic->highlighted(), nullptr);
    tap(*e, Key::Down);
    SceneObject* first = ic->highlighted();
    ASSERT_NE(first, nullptr);
    tap(*e, Key::Down);
    SceneObject* second = ic->highlighted();
    ASSERT_NE(second, first);
    tap(*e, Key::Up);
    EXPECT_EQ(ic->highlighted(), first);
    // The highlighted button wears its hover look, as under the pointer.
    auto* bb = first->get<ButtonBehaviour>();
    ASSERT_NE(bb, nullptr);
    EXPECT_EQ(first->renderer->material.texture, bb->overButton->texture);
    // Enter held: pressed look; released: clicked, which leaves the menu.
    press(*e, Key::Return);
    step(*e);
    EXPECT_EQ(first->renderer->material.texture, bb->pressButton->texture);
    release(*e, Key::Return);
    step(*e);
    EXPECT_NE(e->scene()->name(), "TelaPlay");
}

TEST(KeyboardMenus, PadDirectionsAndPadAWorkTooAndTheMouseTakesOver) {
    auto e = makeEngine();
    load(*e, "TelaPlay");
    e->input.setPointer({5, 5});
    step(*e);
    auto* ic = find<InputController>(*e);
    tap(*e, Key::PadDown);
    ASSERT_NE(ic->highlighted(), nullptr);
    e->input.setPointer({10, 10});  // the mouse moves: the highlight goes
    step(*e);
    EXPECT_EQ(ic->highlighted(), nullptr);
    tap(*e, Key::PadRight);
    ASSERT_NE(ic->highlighted(), nullptr);
    tap(*e, Key::PadA);
    EXPECT_NE(e->scene()->name(), "TelaPlay");
}

namespace {
bool lit(SceneObject* b) {
    auto* bb = b->get<ButtonBehaviour>();
    return b->renderer->material.texture != bb->normalButton->texture;
}
int litButtons(Engine& e) {
    int n = 0;
    for (SceneObject* o : e.scene()->objects())
        if (o->tag == "Button" && o->activeInHierarchy() && lit(o)) ++n;
    return n;
}
}  // namespace

TEST(KeyboardMenus, TheFirstKeyHighlightsPlayWithoutMovingOrClicking) {
    for (Key first : {Key::Up, Key::Down, Key::Left, Key::Return, Key::PadUp, Key::PadA}) {
        auto e = makeEngine();
        load(*e, "TelaPlay");
        step(*e);
        auto* ic = find<InputController>(*e);
        tap(*e, first);
        ASSERT_NE(ic->highlighted(), nullptr) << keyName(first);
        EXPECT_EQ(ic->highlighted()->name, "BtPlay") << keyName(first);
        EXPECT_EQ(e->scene()->name(), "TelaPlay") << keyName(first) << " clicked nothing";
        // Up from PLAY wraps to EXIT: only now.
        tap(*e, Key::Up);
        EXPECT_EQ(ic->highlighted()->name, "BtExit");
    }
}

TEST(KeyboardMenus, EscapeAndPadBGoBackFromOptionsAndCredits) {
    struct Case {
        const char* scene;
        Key key;
    } cases[] = {{"TelaOptions", Key::Escape},
                 {"TelaOptions", Key::PadB},
                 {"TelaCreditos", Key::Escape},
                 {"TelaCreditos", Key::PadB}};
    for (const Case& c : cases) {
        auto e = makeEngine();
        load(*e, c.scene);
        // A key still held from the screen before, let go here, does not count.
        press(*e, c.key);
        step(*e);
        load(*e, c.scene);
        step(*e);
        release(*e, c.key);
        step(*e);
        EXPECT_EQ(e->scene()->name(), c.scene) << keyName(c.key);
        tap(*e, c.key);
        EXPECT_EQ(e->scene()->name(), "TelaPlay") << c.scene << " " << keyName(c.key);
    }
    // The game-over screen goes back to the menu with pad B, but its leaving variant only quits.
    for (bool leaving : {false, true}) {
        auto e = makeEngine();
        GameControles::sairGame = leaving;
        load(*e, "TelaGameOver");
        step(*e);
        tap(*e, Key::PadB);
        EXPECT_EQ(e->scene()->name(), leaving ? "TelaGameOver" : "TelaPlay");
    }
    GameControles::sairGame = false;
}

TEST(KeyboardMenus, ARestingMouseNeverLeavesASecondButtonLitAndAResizeKeepsTheHighlight) {
    auto e = makeEngine();
    load(*e, "TelaPlay");
    step(*e);
    auto* ic = find<InputController>(*e);
    // The mouse comes to rest over OPTIONS; the keys take PLAY.
    e->input.setPointer(screens_test::screenOf(*e, "Buttons/BtOptions"));
    steps(*e, 3);
    EXPECT_EQ(litButtons(*e), 1);
    tap(*e, Key::Down);
    EXPECT_EQ(ic->highlighted()->name, "BtPlay");
    steps(*e, 3);
    EXPECT_EQ(litButtons(*e), 1) << "only the highlight is lit";
    EXPECT_TRUE(lit(ic->highlighted()));
    // F11 or Alt+Enter: the window changes size and the resting mouse lands on other pixels.
    e->setScreenSize(1920, 1080);
    e->input.setPointer({700, 500});
    press(*e, Key::F11);
    step(*e);
    release(*e, Key::F11);
    steps(*e, 3);
    ASSERT_NE(ic->highlighted(), nullptr);
    EXPECT_EQ(ic->highlighted()->name, "BtPlay");
    // Once the window has settled, a real move of the mouse hands the menu back to it.
    steps(*e, 10);
    e->input.setPointer({710, 500});
    step(*e);
    EXPECT_EQ(ic->highlighted(), nullptr);
}

TEST(Cursor, ShowsWhereAPointerIsUsefulAndHidesOnlyInARunningRaceAtRest) {
    auto e = makeEngine();
    const int rest = static_cast<int>(Engine::kCursorRest * 60) + 2;
    load(*e, "PlayCarComum");
    steps(*e, rest);
    EXPECT_FALSE(e->cursorWanted()) << "racing, the mouse at rest";
    // From a race whose cursor was hidden to every screen where the pointer is of use.
    for (const char* scene : {"TelaGameOver", "TelaPlay", "TelaOptions", "TelaCreditos"}) {
        load(*e, scene);
        steps(*e, rest);
        EXPECT_TRUE(e->cursorWanted()) << scene;
    }
}
