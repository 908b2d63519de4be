#include "input/ButtonMessageBehaviour.hpp"

void ButtonMessageBehaviour::OnClick() {
    // A button without a target or an operation name clicks and does nothing more.
    if (target && !nameMessageMethod.empty()) target->send(nameMessageMethod, false);
}

OT_COMPONENT(ButtonMessageBehaviour)
