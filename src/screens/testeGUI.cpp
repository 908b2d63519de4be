/*
 * Lets the player edit stringToEdit in place on each GUI pass and logs a line on passes that
 * changed it.
 */
#include "screens/testeGUI.hpp"

#include "platform/Engine.hpp"

void testeGUI::onGui() {
    gui().editText({10, 10, 200, 20}, stringToEdit, kMaxLength);
    if (gui().changed()) log().write("Text field has changed.");
}

OT_COMPONENT(testeGUI)
