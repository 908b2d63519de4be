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
    W,
    S,
    A,
    D,
    Escape,
    Up,
    Down,
    Left,
    Right,
    Return,
    Space,
    Backspace,
    Tab,
    Delete,
    Home,
    End,
    P,
    F11,
    LAlt,
    RAlt,
    LShift,
    RShift,
    LCtrl,
    RCtrl,
    // Gamepad buttons and directions (every pad that is plugged in counts).
    PadA,
    PadB,
    PadStart,
    PadLeftTrigger,
    PadRightTrigger,
    PadLeft,
    PadRight,
    PadUp,
    PadDown,
    PadLeftShoulder,
    PadRightShoulder,
    Count
};

// SDL's key names ("W", "Escape", "Up", "Return", ...); false for an unknown name.
bool keyFromName(std::string_view name, Key& out);
const char* keyName(Key k);

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };
bool touchPhaseFromName(std::string_view name, TouchPhase& out);
const char* touchPhaseName(TouchPhase p);

// The kind of input the player used last: keys (with the mouse), a pad, or touch.
enum class InputDevice { Keys, Pad, Touch };

// What a touch belongs to, decided once, where it began: the touch regions (driving), the
// primary pointer (GUI controls and 3D buttons), or nothing (a second finger off the regions).
enum class TouchOwner { Regions, Pointer, None };

struct Touch {
    int id = 0;
    Vec2 position{0};
    TouchPhase phase = TouchPhase::Began;
    TouchOwner owner = TouchOwner::Regions;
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

// A motion sensor's reading as the input model takes it: the device's lean to the right of
// its screen, degrees (negative: to the left), how far the screen's right side dips below
// level, held flat or up like a wheel. `up` is the direction away from the ground
// in the device's own axes (x to its right edge, y to its top, z out of its screen, as it
// stands upright in its natural way), of any length; screenAngle is how far the picture is
// turned from that upright, counter-clockwise in degrees (a browser's
// screen.orientation.angle: 0, 90, 180 or 270). Lying on its side, the screen leans with
// the device's length.
float leanRight(Vec3 up, int screenAngle);
// `up` from a browser's device orientation: beta about the device's x axis, gamma about its
// y axis, degrees.
Vec3 upFromOrientation(float beta, float gamma);

// Sees every event the backend feeds in (session recording).
class InputListener {
public:
    virtual ~InputListener() = default;
    virtual void onKey(Key k, bool down) = 0;
    virtual void onPointer(Vec2 pos) = 0;
    virtual void onPointerButton(bool down) = 0;
    virtual void onTouch(int id, TouchPhase phase, Vec2 pos) = 0;
    virtual void onText(std::string_view utf8) = 0;
    virtual void onTilt(float degrees) { (void)degrees; }
};

class Input {
public:
    InputListener* listener = nullptr;

    // Queries used by components.
    bool key(Key k) const { return held_[idx(k)]; }  // held this frame
    bool keyDown(Key k) const { return down_[idx(k)]; }  // pressed this frame
    bool keyUp(Key k) const { return up_[idx(k)]; }  // released this frame
    Vec2 pointerPosition() const { return pointer_; }
    bool pointerHeld() const { return pointerHeld_; }
    bool pointerPressed() const { return pointerPressed_; }  // went down this frame
    bool pointerReleased() const { return pointerReleased_; }  // released this frame
    // The pointer's touch was cancelled this frame: it is up, but nothing counts as released.
    bool pointerCancelled() const { return pointerCancelled_; }
    // The mouse moved or a mouse button changed this frame (touches do not count).
    bool mouseActive() const { return mouseActive_; }
    // The physical key or pad button itself went up this frame (whatever it is bound to).
    bool physicalUp(Key k) const { return physUp_[idx(k)]; }
    bool physicalDown(Key k) const { return physDown_[idx(k)]; }
    const std::vector<Touch>& touches() const { return touches_; }
    const std::string& text() const { return text_; }  // typed this frame (UTF-8)
    InputDevice lastDevice() const { return device_; }
    // The phone's lean to the right of its screen as the player holds it, degrees (negative:
    // to the left), from its motion sensor; none until the first reading. Not a player's
    // input on its own: a phone on a table leans too.
    bool hasTilt() const { return hasTilt_; }
    float tilt() const { return tilt_; }
    // The device has a motion sensor a player can steer with (a phone, not a pad): the host
    // says so, the options screen offers tilt steering only then.
    bool tiltSensor = false;
    // Where a tap turns tilt steering on (GUI pixels from the top left; empty: nowhere on
    // the screen). A browser that gives the sensor only from a tap asks from that one.
    Rect tiltAskAt{};
    // A driver that is not the player (the autopilot) puts back the kind its keys changed.
    void setLastDevice(InputDevice d) { device_ = d; }

    // Backend side: events of one frame, then endFrame() before the next frame's events.
    void setKey(Key k, bool down);  // a physical key or pad button
    bool physicalKey(Key k) const { return physical_[idx(k)]; }
    void setPointer(Vec2 pos) {
        if (listener) listener->onPointer(pos);
        if (pos != mousePos_) {
            mouseActive_ = true;
            device_ = InputDevice::Keys;
        }
        mousePos_ = pos;
    }
    void setPointerButton(bool down);
    // A sensor reading, kept to a tenth of a degree within -90..90 (a recording writes it
    // back exactly); only a change reaches the listener.
    void setTilt(float degrees);
    // No reading any more (a run replayed in its place brings its own).
    void clearTilt() {
        hasTilt_ = false;
        tilt_ = 0;
    }
    void addText(std::string_view utf8) {
        if (listener) listener->onText(utf8);
        text_ += utf8;
    }
    // Touches: began/moved/ended/cancelled as reported; a touch with no report this frame
    // turns stationary; ended and cancelled touches leave the list after their frame.
    // At most kMaxTouches at once (ended ones count until their frame is over).
    void touchEvent(int id, TouchPhase phase, Vec2 pos);
    static constexpr int kMaxTouches = 32;
    // A touch that did not begin in a touch region drives the primary pointer, the first such
    // finger until it lifts (call once per frame, after events).
    void touchesAsPointer(bool on) { touchPointer_ = on; }
    void finishEvents();  // after the frame's events, before the frame runs
    // Where touches drive instead of pointing (touch pixels, xmin, ymin, xmax, ymax, edges
    // inclusive). A touch that begins inside one belongs to the regions for its whole life.
    // Kept until replaced or cleared (a scene change clears them).
    void setTouchRegions(const std::vector<Vec4>& regions) { regions_.assign(regions.begin(), regions.end()); }
    void clearTouchRegions() { regions_.clear(); }
    // Decides the owner of the touches that began this frame and the pointer; finishEvents
    // does it, and the engine again once its components have started (and laid out their
    // regions).
    void resolveTouches();
    // A key lent to a menu does not drive: the logical key it is bound to ignores it.
    void lendToMenu(Key k, bool lent);
    void returnLentKeys();
    void endFrame();  // after the frame: clears per-frame flags
    void releaseAll();  // every held key released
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
    std::array<bool, static_cast<size_t>(Key::Count)> physUp_{}, physDown_{}, lent_{};
    Vec2 pointer_{0};
    bool pointerHeld_ = false, pointerPressed_ = false, pointerReleased_ = false, pointerCancelled_ = false;
    bool mouseActive_ = false;
    InputDevice device_ = InputDevice::Keys;
    int pointerTouch_ = -1;  // id of the touch that drives the pointer, -1 none
    std::vector<Vec4> regions_;
    std::vector<Touch> touches_;
    std::vector<int> touchedThisFrame_;
    std::string text_;
    bool touchPointer_ = true;
    bool hasTilt_ = false;
    float tilt_ = 0;
    bool touchDriven_ = false;
    Vec2 mousePos_{0};
    bool mouseHeld_ = false, mousePressed_ = false, mouseReleased_ = false;
    KeyBindings bindings_ = defaultKeyBindings();
};

}  // namespace ot
