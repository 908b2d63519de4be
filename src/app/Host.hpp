// The frame step the three hosts share. The headless driver runs one game frame per
// frame with its own frame time; the window and the browser run game frames on the
// fixed 60 Hz clock (FixedStep) and draw once per display refresh.
//
// A game frame: the input of the frame (queued events, or a replay's), the engine's
// frame, the per-frame input reset.
#pragma once

#include "app/FixedStep.hpp"
#include "platform/InputQueue.hpp"

#include <functional>

namespace ot {

class Engine;
class Input;

// Display and game frames per second over the last second of real time.
struct FrameRates {
    double displayFps = 0, gameFps = 0;
    double frameMs = 0, worstMs = 0;  // display interval, average and worst
    // Adds one display refresh; true when a second has gone by and the figures are new.
    bool add(double seconds, int gameFrames);

private:
    double since_ = 0, worst_ = 0;
    long refreshes_ = 0, games_ = 0;
};

class Host {
public:
    explicit Host(Engine& engine) : engine_(engine) {}

    // The events the host translated since the last game frame.
    InputQueue events;
    // When set (replays), the host's events are ignored: before each game frame this feeds
    // the recorded input of that frame and returns its recorded frame time (negative: the step).
    std::function<float(long frame, Input& input)> feed;
    // Called before each game frame's input (the window sets the game's screen size).
    std::function<void()> beforeGameFrame;

    // One game frame of frame time dt; render draws at the end of its steps.
    void gameFrame(float dt, bool render = true);
    // One display refresh after `seconds` of real time: the game frames now due, the last
    // of them drawn. With no game frame due the last state is drawn again, blended on a
    // fast display (and a window must present every refresh to keep vsync's pace).
    // False when nothing was drawn: present nothing.
    bool refresh(double seconds);

    long gameFrames() const { return frames_; }
    int lastRefreshFrames() const { return lastRefresh_; }
    const FixedStep& clock() const { return clock_; }

private:
    Engine& engine_;
    FixedStep clock_;
    long frames_ = 0;
    int lastRefresh_ = 0;
};

}  // namespace ot
