// Input events a host collects between game frames. The window and the browser run game
// frames on a fixed clock, so a display refresh may see no game frame at all (120 Hz) or
// several (30 Hz): events wait here and each game frame takes its share.
//
// A press and its release that would land in the same game frame are split: the release
// (and everything after it) waits for the next game frame, so a tap shorter than a game
// frame is seen held in exactly one frame. Text and clicks are delivered once.
#pragma once

#include "Input.hpp"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ot {

struct InputEvent {
    enum Kind { KeyEv, Pointer, Button, TouchEv, Text, FocusLost, Tilt } kind = KeyEv;
    Key key = Key::W;
    bool down = false;
    Vec2 pos{0};
    int touchId = 0;
    TouchPhase phase = TouchPhase::Began;
    std::string text;
};

class InputQueue {
public:
    // The same verbs as Input's backend side.
    void setKey(Key k, bool down);
    void setPointer(Vec2 pos);
    void setPointerButton(bool down);
    void addText(std::string_view utf8);
    void touchEvent(int id, TouchPhase phase, Vec2 pos);
    void focusLost();
    void setTilt(float degrees);

    // A key's state after every queued event (pads compare against it).
    bool physicalKey(Key k) const { return latest_[static_cast<size_t>(k)]; }
    bool pointerHeld() const { return latestButton_; }

    // Moves the events of one game frame into the input model.
    void deliver(Input& in);
    void clear() { events_.clear(); }
    const std::vector<InputEvent>& pending() const { return events_; }

private:
    void push(InputEvent e);
    std::vector<InputEvent> events_;
    std::array<bool, static_cast<size_t>(Key::Count)> latest_{};
    bool latestButton_ = false;
};

}  // namespace ot
