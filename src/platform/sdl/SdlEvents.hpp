// SDL's events into the engine's input model, one event at a time (the window's loop
// polls, this translates). Positions become drawable pixels from the bottom-left corner,
// y upward, whatever the window's HiDPI scale.
#pragma once

#include "platform/InputQueue.hpp"

union SDL_Event;

namespace ot {

// The window's size in SDL's window units and its drawable size in pixels.
struct SdlView {
    int windowW = 1, windowH = 1;
    int drawableW = 1, drawableH = 1;
};

// What the window itself must do about an event; the input part is already queued.
enum class SdlAction { None, Quit, ToggleFullscreen, PadAdded, PadRemoved };

SdlAction translateSdlEvent(const SDL_Event& ev, const SdlView& view, InputQueue& out);

// Keys by position on the keyboard, so W A S D sit under the same fingers on any layout.
// False for a key the game does not read.
bool keyFromScancode(int scancode, Key& k);

}  // namespace ot
