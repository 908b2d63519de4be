// Input scripts for the headless driver (and recordings): one event a line,
//   <frame> key <NAME> <down|up>
//   <frame> text <characters>         (\s space, \t tab, \\ backslash, \xHH any byte)
//   <frame> pointer <x> <y> [down|up]
//   <frame> touch <id> <began|moved|stationary|ended|cancelled> <x> <y>
//   <frame> dt <seconds|default>
//   <frame> tilt <degrees>            (the phone's lean to the right of its screen, -90 to 90)
//   <frame> seed <N>                  (recordings: the session's random seed)
//   <frame> screen <width> <height>   (recordings: the screen size from that frame on)
//   <frame> scene <NAME>              (recordings: the scene the session started in)
//   <frame> version <VERSION>         (recordings: the game that made it)
//   <frame> settings <JSON>           (recordings: the settings in force, on one line)
// '#' at the start of a line or after a space starts a comment. Positions are pixels from
// the bottom-left corner.
#pragma once

#include "platform/Input.hpp"

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace ot {

struct ScriptEvent {
    enum Kind { KeyEv, Text, Pointer, TouchEv, FrameTime, Seed, Screen, Tilt } kind = KeyEv;
    Key key = Key::W;
    bool down = false;
    bool hasButton = false;
    std::string text;
    Vec2 pos{0};
    int touchId = 0;
    TouchPhase phase = TouchPhase::Began;
    float dt = 0;  // negative: the default frame time
    float tilt = 0;  // degrees
    long long number = 0;
    int width = 0, height = 0;
};

// Frame numbers and sizes a script may use: far beyond any session, far below overflow.
constexpr long kMaxScriptFrame = 1000000000L;  // 190 days at 60 frames a second
constexpr long kMaxScriptBytes = 64L * 1024 * 1024;  // twelve hours of recorded play

// What a script or recording may ask of its reader and of the game that plays it. The
// defaults are the game's own; a reader of other people's recordings may pass tighter ones.
// Together they make the cost of a recording at most proportional to its size: parsing is
// linear, every frame it runs is one of its lines, every live touch one of a few.
struct ScriptLimits {
    long maxBytes = kMaxScriptBytes;
    long maxFrame = kMaxScriptFrame;
    // Touches down at once (the input model sees no more than this).
    int maxTouches = Input::kMaxTouches;
    // A recording runs its last frame + 1 frames; it may ask for at most one per line it
    // holds (the game writes a frame time line for every frame), and a second more for a
    // hand-made one ...
    bool framesWithinLines = true;
    long spareFrames = 60;
    // ... and for at most this much in-game time, the sum of its frame times.
    double maxSeconds = 48 * 3600.0;
    // Any line (no event needs more; a longer one is refused before it is copied).
    long maxLineBytes = 128 * 1024;
    // The settings line: its length and how deep its brackets go.
    long maxSettingsBytes = 64 * 1024;
    int maxSettingsDepth = 8;
};

// The text of a typed-text event as the script writes it: every character comes back.
std::string escapeText(std::string_view utf8);
// A piece of a file shown in a message: printable ASCII kept, every other byte as \xHH.
std::string printable(std::string_view s, size_t max = 60);

class InputScript {
public:
    // Throws std::runtime_error "line N: ..." on a bad line. A recording that ends without
    // its last line's end (the game was killed while writing it) drops that line and
    // notes where it stopped in cutNote().
    // Refuses what goes past limits (in a recording, framesWithinLines and maxSeconds).
    static InputScript parse(const std::string& text, bool recording = false, const ScriptLimits& limits = {});
    // Refuses what is not a regular file, and files beyond limits.maxBytes.
    static InputScript load(const std::string& path, bool recording = false, const ScriptLimits& limits = {});
    // Feeds frame f's events into the input model.
    void apply(long frame, Input& input) const;
    // Frame time set by the script for frame f; fallback when none (or "default").
    float frameTime(long frame, float fallback) const;
    // The recorded seed, if any.
    bool seed(unsigned& out) const;
    // A screen size event of frame f.
    bool screen(long frame, int& w, int& h) const;
    long lastFrame() const { return events_.empty() ? -1 : events_.rbegin()->first; }
    // What a recording says about its session (empty when it does not say).
    const std::string& scene() const { return scene_; }
    const std::string& version() const { return version_; }
    const std::string& settings() const { return settings_; }
    const std::string& cutNote() const { return cutNote_; }
    const std::map<long, std::vector<ScriptEvent>>& events() const { return events_; }

private:
    struct Reading;
    void readLine(Reading& r, const std::string& line);
    static void readEvent(Reading& r, const std::vector<std::string>& tok);
    std::map<long, std::vector<ScriptEvent>> events_;
    std::string scene_, version_, settings_, cutNote_;
};

}  // namespace ot
