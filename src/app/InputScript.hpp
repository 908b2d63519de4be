// Input scripts for the headless driver (and recordings): one event a line,
//   <frame> key <NAME> <down|up>
//   <frame> text <characters>
//   <frame> pointer <x> <y> [down|up]
//   <frame> touch <id> <began|moved|stationary|ended|cancelled> <x> <y>
//   <frame> dt <seconds>
//   <frame> seed <N>                  (recordings: the session's random seed)
//   <frame> screen <width> <height>   (recordings: the screen size from that frame on)
// '#' starts a comment. Positions are pixels from the bottom-left corner.
#pragma once

#include "platform/Input.hpp"

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace ot {

struct ScriptEvent {
    enum Kind { KeyEv, Text, Pointer, TouchEv, FrameTime, Seed, Screen } kind = KeyEv;
    Key key = Key::W;
    bool down = false;
    bool hasButton = false;
    std::string text;
    Vec2 pos{0};
    int touchId = 0;
    TouchPhase phase = TouchPhase::Began;
    float dt = 0;
    long number = 0;
    int width = 0, height = 0;
};

class InputScript {
public:
    // Throws std::runtime_error "line N: ..." on a bad line.
    static InputScript parse(const std::string& text);
    static InputScript load(const std::string& path);
    // Feeds frame f's events into the input model.
    void apply(long frame, Input& input) const;
    // Frame time set by the script for frame f (0 when none).
    float frameTime(long frame) const;
    // The recorded seed, if any.
    bool seed(unsigned& out) const;
    // A screen size event of frame f.
    bool screen(long frame, int& w, int& h) const;
    long lastFrame() const { return events_.empty() ? -1 : events_.rbegin()->first; }
    const std::map<long, std::vector<ScriptEvent>>& events() const { return events_; }

private:
    std::map<long, std::vector<ScriptEvent>> events_;
};

}  // namespace ot
