// The autopilot at the wheel for `overtake --autopilot`: it hooks itself in front of every
// game frame of an engine (after the frame's input events, before its steps) and drives
// whenever the race runs. With handBack (a window), any key, click, touch or pad button of a
// player hands the car back: the autopilot lets go of its keys and stops for good.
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
    const Autopilot& pilot() const { return pilot_; }

private:
    void step();
    ot::Engine& e_;
    Autopilot pilot_;
    bool handBack_;
    bool driving_ = true;
    std::function<void(float)> next_;
};

}  // namespace autopilot
