/*
 * Turns one SDL event into calls on the input queue and returns whatever is left for the window to
 * do. Keys are looked up by keyFromScancode and mouse positions are scaled by toPixels, while
 * finger positions, which SDL gives as fractions, are converted in place. Nothing is remembered
 * between calls, so the view passed in has to match the window's present size or positions land in
 * the wrong place.
 */
#include "platform/sdl/SdlEvents.hpp"

#include <SDL.h>

#include <algorithm>

namespace ot {

// k is written only when the result is true, so a caller must test the result before reading it.
// Both Enter keys give Key::Return.
bool keyFromScancode(int scancode, Key& k) {
    switch (static_cast<SDL_Scancode>(scancode)) {
        case SDL_SCANCODE_W: k = Key::W; return true;
        case SDL_SCANCODE_S: k = Key::S; return true;
        case SDL_SCANCODE_A: k = Key::A; return true;
        case SDL_SCANCODE_D: k = Key::D; return true;
        case SDL_SCANCODE_P: k = Key::P; return true;
        case SDL_SCANCODE_ESCAPE: k = Key::Escape; return true;
        case SDL_SCANCODE_UP: k = Key::Up; return true;
        case SDL_SCANCODE_DOWN: k = Key::Down; return true;
        case SDL_SCANCODE_LEFT: k = Key::Left; return true;
        case SDL_SCANCODE_RIGHT: k = Key::Right; return true;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER: k = Key::Return; return true;
        case SDL_SCANCODE_SPACE: k = Key::Space; return true;
        case SDL_SCANCODE_BACKSPACE: k = Key::Backspace; return true;
        case SDL_SCANCODE_TAB: k = Key::Tab; return true;
        case SDL_SCANCODE_DELETE: k = Key::Delete; return true;
        case SDL_SCANCODE_HOME: k = Key::Home; return true;
        case SDL_SCANCODE_END: k = Key::End; return true;
        case SDL_SCANCODE_F11: k = Key::F11; return true;
        case SDL_SCANCODE_LALT: k = Key::LAlt; return true;
        case SDL_SCANCODE_RALT: k = Key::RAlt; return true;
        case SDL_SCANCODE_LSHIFT: k = Key::LShift; return true;
        case SDL_SCANCODE_RSHIFT: k = Key::RShift; return true;
        case SDL_SCANCODE_LCTRL: k = Key::LCtrl; return true;
        case SDL_SCANCODE_RCTRL: k = Key::RCtrl; return true;
        default: return false;
    }
}

namespace {
// Window units to drawable pixels, y from the bottom.
Vec2 toPixels(const SdlView& v, int x, int y) {
    // The floor of 1 keeps a window size of zero from dividing by zero. A window 800 wide with
    // 1600 drawable pixels gives a factor of 2.
    const float sx = static_cast<float>(v.drawableW) / static_cast<float>(std::max(v.windowW, 1));
    const float sy = static_cast<float>(v.drawableH) / static_cast<float>(std::max(v.windowH, 1));
    // SDL counts y downward from the top, hence the subtraction: with a window height of 600 and a
    // drawable height of 1200, y = 100 becomes 1200 - 200 = 1000.
    return Vec2(static_cast<float>(x) * sx, static_cast<float>(v.drawableH) - static_cast<float>(y) * sy);
}
}  // namespace

SdlAction translateSdlEvent(const SDL_Event& ev, const SdlView& view, InputQueue& out) {
    switch (ev.type) {
        case SDL_QUIT: return SdlAction::Quit;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = ev.type == SDL_KEYDOWN;
            const SDL_Scancode sc = ev.key.keysym.scancode;
            const bool enter = sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER;
            // Alt+Enter is the window's (fullscreen), not the game's; F11 is both.
            if (enter && (ev.key.keysym.mod & KMOD_ALT))
                return down && !ev.key.repeat ? SdlAction::ToggleFullscreen : SdlAction::None;
            Key k;
            // Auto-repeat is dropped here, so a held key queues one press; its release still
            // passes. The lookup comes before setKey in the condition, so k is never read unset.
            if (!(down && ev.key.repeat) && keyFromScancode(sc, k)) out.setKey(k, down);
            // F11 was already queued above as a key. Ignoring repeats keeps the window from
            // flipping back and forth while it is held.
            return sc == SDL_SCANCODE_F11 && down && !ev.key.repeat ? SdlAction::ToggleFullscreen : SdlAction::None;
        }
        // Typed text arrives apart from the key events, already shaped by the keyboard layout, as
        // UTF-8.
        case SDL_TEXTINPUT: out.addText(ev.text.text); return SdlAction::None;
        // Mouse events that SDL makes up from touches: the fingers already count.
        case SDL_MOUSEMOTION:
            if (ev.motion.which != SDL_TOUCH_MOUSEID) out.setPointer(toPixels(view, ev.motion.x, ev.motion.y));
            return SdlAction::None;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT) {
                // The position goes in before the button, so a click counts where it happened even
                // if no motion event came first.
                out.setPointer(toPixels(view, ev.button.x, ev.button.y));
                out.setPointerButton(ev.type == SDL_MOUSEBUTTONDOWN);
            }
            return SdlAction::None;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const TouchPhase ph = ev.type == SDL_FINGERDOWN ? TouchPhase::Began
                                  : ev.type == SDL_FINGERUP ? TouchPhase::Ended
                                                            : TouchPhase::Moved;
            // Finger positions are fractions of the window, y downward.
            const Vec2 p(ev.tfinger.x * static_cast<float>(view.drawableW),
                         (1.0f - ev.tfinger.y) * static_cast<float>(view.drawableH));
            // The id tells fingers apart across their began, moved and ended events. A finger a
            // quarter of the way down a 1200 pixel picture has y = 0.75 * 1200 = 900.
            out.touchEvent(static_cast<int>(ev.tfinger.fingerId), ph, p);
            return SdlAction::None;
        }
        // The caller still needs the event itself: for an added pad SDL's which is a device index,
        // for a removed one an instance id.
        case SDL_CONTROLLERDEVICEADDED: return SdlAction::PadAdded;
        case SDL_CONTROLLERDEVICEREMOVED: return SdlAction::PadRemoved;
        case SDL_WINDOWEVENT:
            // Looking away pauses the race.
            if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST || ev.window.event == SDL_WINDOWEVENT_MINIMIZED)
                out.focusLost();
            return SdlAction::None;
        default: return SdlAction::None;
    }
}

}  // namespace ot
