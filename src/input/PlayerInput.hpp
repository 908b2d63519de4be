// Whether a player is at the controls: the menu's idle clock and the autopilot's hand-back
// (the demo race, --autopilot in a window) ask the same question.
#pragma once

#include "platform/Math.hpp"

namespace ot {
class Input;
}  // namespace ot

// Any sign of a player on the input model this frame: a key or pad button held or pressed
// other than the ones in `own` (W, S, A, D as the autopilot holds them; null for none), a
// click, a touch, typed text, or the pointer moved away from `lastPointer` (updated).
bool playerInput(const ot::Input& in, const bool* own, ot::Vec2& lastPointer);
