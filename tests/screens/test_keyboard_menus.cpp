// Menus without a mouse: arrows or the d-pad move a highlight, Enter or pad A clicks it.
#include "support/TestSupport.hpp"

#include "input/ButtonBehaviour.hpp"
#include "input/InputController.hpp"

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
