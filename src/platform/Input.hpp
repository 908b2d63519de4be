// The input model every backend fills: keys, the primary pointer, touches.
// Positions are pixels from the bottom-left corner, y upward.
#pragma once

#include "Math.hpp"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace ot {

enum class Key {
    W, S, A, D, Escape,
    Up, Down, Left, Right, Return, Space, Backspace, Tab, Delete, Home, End,
    P, F11, LAlt, RAlt, LShift, RShift, LCtrl, RCtrl,
    // Gamepad buttons and directions (every pad that is plugged in counts).
    PadA, PadB, PadStart, PadLeftTrigger, PadRightTrigger, PadLeft, PadRight, PadUp, PadDown,
    Count
};

// SDL's key names ("W", "Escape", "Up", "Return", ...); false for an unknown name.
bool keyFromName(std::string_view name, Key& out);
const char* keyName(Key k);

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };
bool touchPhaseFromName(std::string_view name, TouchPhase& out);
const char* touchPhaseName(TouchPhase p);

struct Touch {
    int id = 0;
    Vec2 position{0};
    TouchPhase phase = TouchPhase::Began;
};

// W, S, A, D and Escape are logical keys: each is held while any of its bindings is held.
// The default bindings (the player may change them in the settings file):
//   W: W, Up, pad right trigger, pad A     S: S, Down, pad left trigger, pad B
//   A: A, Left, pad left                   D: D, Right, pad right
//   Escape: Escape, P, pad Start
// Every other key reads as itself.
constexpr int kLogicalKeys = 5;
constexpr Key kLogical[kLogicalKeys] = {Key::W, Key::S, Key::A, Key::D, Key::Escape};
using KeyBindings = std::array<std::vector<Key>, kLogicalKeys>;  // in the order of kLogical
KeyBindings defaultKeyBindings();
// Every logical key stays reachable: each has a binding, and no key serves two of them
// (pressing it could never reach one without the other). False with the reason.
bool reachableBindings(const KeyBindings& b, std::string& why);

// Sees every event the backend feeds in (session recording).
class InputListener {
public:
    virtual ~InputListener() = default;
    virtual void onKey(Key k, bool down) = 0;
    virtual void onPointer(Vec2 pos) = 0;
    virtual void onPointerButton(bool down) = 0;
    virtual void onTouch(int id, TouchPhase phase, Vec2 pos) = 0;
    virtual void onText(std::string_view utf8) = 0;
};

class Input {
public:
    InputListener* listener = nullptr;

    // Queries used by components.
    bool key(Key k) const { return held_[idx(k)]; }           // held this frame
    bool keyDown(Key k) const { return down_[idx(k)]; }       // pressed this frame
    bool keyUp(Key k) const { return up_[idx(k)]; }           // released this frame
    Vec2 pointerPosition() const { return pointer_; }
    bool pointerHeld() const { return pointerHeld_; }
    bool pointerPressed() const { return pointerPressed_; }   // went down this frame
    bool pointerReleased() const { return pointerReleased_; } // released this frame
    const std::vector<Touch>& touches() const { return touches_; }
    const std::string& text() const { return text_; }         // typed this frame (UTF-8)

    // Backend side: events of one frame, then endFrame() before the next frame's events.
    void setKey(Key k, bool down);  // a physical key or pad button
    bool physicalKey(Key k) const { return physical_[idx(k)]; }
    void setPointer(Vec2 pos) {
        if (listener) listener->onPointer(pos);
        mousePos_ = pos;
    }
    void setPointerButton(bool down);
    void addText(std::string_view utf8) {
        if (listener) listener->onText(utf8);
        text_ += utf8;
    }
    // Touches: began/moved/ended/cancelled as reported; a touch with no report this frame
    // turns stationary; ended and cancelled touches leave the list after their frame.
    void touchEvent(int id, TouchPhase phase, Vec2 pos);
    // The first touch also drives the primary pointer (call once per frame, after events).
    void touchesAsPointer(bool on) { touchPointer_ = on; }
    void finishEvents();  // after the frame's events, before the frame runs
    void endFrame();      // after the frame: clears per-frame flags
    void releaseAll();    // every held key released
    // The window lost focus or was minimised: every key is released and Escape reads as
    // released this frame, so a race opens its pause panel as if the player had pressed it.
    void focusLost();
    const KeyBindings& bindings() const { return bindings_; }
    // Refused (false, nothing changed) when a logical key would become unreachable.
    bool setBindings(const KeyBindings& b, std::string& why);

private:
    static size_t idx(Key k) { return static_cast<size_t>(k); }
    void refreshLogical(Key logical);
    std::array<bool, static_cast<size_t>(Key::Count)> physical_{}, held_{}, down_{}, up_{};
    Vec2 pointer_{0};
    bool pointerHeld_ = false, pointerPressed_ = false, pointerReleased_ = false;
    std::vector<Touch> touches_;
    std::vector<int> touchedThisFrame_;
    std::string text_;
    bool touchPointer_ = true;
    bool touchDriven_ = false;
    Vec2 mousePos_{0};
    bool mouseHeld_ = false, mousePressed_ = false, mouseReleased_ = false;
    KeyBindings bindings_ = defaultKeyBindings();
};

}  // namespace ot
