// The autopilot at the wheel for `overtake --autopilot`: it hooks itself in front of every
// game frame of an engine (after the frame's input events, before its steps) and drives
// whenever the race runs. With handBack (a window), any key, click, touch or pad button of a
// player hands the car back: the autopilot lets go of its keys and stops for good. It never
// touches a run from the day's board being shown.
//
// Make it after anything else that hooks the engine's beforeFrame (the session recorder):
// it keeps that hook and calls it after its own step, so its keys are recorded too.
#pragma once

#include "autopilot/Autopilot.hpp"
#include "platform/Math.hpp"

#include <functional>

namespace ot {
class Engine;
}

namespace autopilot {

class Takeover {
public:
    Takeover(ot::Engine& e, Settings s, bool handBack);
    ~Takeover();
    Takeover(const Takeover&) = delete;
    Takeover& operator=(const Takeover&) = delete;

    bool driving() const { return driving_; }
    // Drives every race from its start, even after a player took the last one back (the
    // browser's shop window, ?autopilot).
    void driveEveryRace(bool on) { everyRace_ = on; }
    const Autopilot& pilot() const { return pilot_; }

private:
    void step();
    ot::Engine& e_;
    Autopilot pilot_;
    bool handBack_;
    bool driving_ = true;
    bool everyRace_ = false;
    const void* race_ = nullptr;  // the race scene last seen
    std::function<void(float)> next_;
};

}  // namespace autopilot
