/*
 * Puts a step in front of an engine's per-frame hook: it works out whether a race is on, looks for
 * a player's input, then either lets go of the keys or drives.
 */
#include "autopilot/Takeover.hpp"

#include "autopilot/Demo.hpp"
#include "state/DailyState.hpp"
#include "platform/Engine.hpp"

namespace autopilot {

Takeover::Takeover(ot::Engine& e, Settings s, bool handBack) : e_(e), pilot_(s), handBack_(handBack) {
    DemoState::hookRecords();
    next_ = e_.beforeFrame;
    // The lambda keeps this, so the object must outlive the hook.
    e_.beforeFrame = [this](float dt) {
        step();
        if (next_) next_(dt);
    };
}

Takeover::~Takeover() {
    if (driving_) pilot_.release(e_.input);
    e_.beforeFrame = next_;
}

void Takeover::step() {
    // A recorded run plays its own keys.
    if (DailyState::watching) return;
    const bool inRace = e_.scene() && e_.scene()->name() == "PlayCarComum";
    // Comparing with the last race's scene keeps a player who took the car back from losing it
    // again on the next frame.
    if (everyRace_ && inRace && e_.scene() != race_) driving_ = true;
    if (inRace) race_ = e_.scene();
    if (!driving_) return;
    ot::Input& in = e_.input;
    if (handBack_) {
        // A moving mouse alone does not take the car back; a click does.
        ot::Vec2 here = in.pointerPosition();
        if (playerInput(in, pilot_.keysHeld(), here)) {
            pilot_.release(in);
            driving_ = false;
            return;
        }
    }
    pilot_.drive(e_);
    if (e_.scene() && e_.scene()->name() == "PlayCarComum") DemoState::pilotDrove = true;
}

}  // namespace autopilot
