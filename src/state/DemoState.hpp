// The process-wide word on who drives, seen by the menu (which starts the demo) and by the
// autopilot's demo race (which ends it).
//
// DemoState::running is true while the menu's demo race is on; DemoState::pilotDrove while
// the autopilot of `overtake --autopilot` has driven (some of) the current race. A race for
// which notThePlayers() holds is not the player's: it must not count as a played race.
#pragma once

#include "state/DailyState.hpp"
#include "state/GameControles.hpp"

struct DemoState {
    static inline bool running = false;
    static inline bool pilotDrove = false;
    // A run from the day's board being shown is someone else's too.
    static bool notThePlayers() { return running || pilotDrove || DailyState::watching; }

    // Seconds of a quiet menu before the demo starts, and the demo's own length.
    static constexpr float kIdleSeconds = 30.0f;
    static constexpr float kDemoSeconds = 90.0f;

    static void begin();  // keeps the published results aside, sets running
    static void end();  // puts them back, clears running
    // Makes the records ask notThePlayers() before a race counts (done at start-up too).
    static void hookRecords();

private:
    static inline GameControles::Results kept_{};
    static inline bool keptInKmh_ = true;  // the unit the kept top speed is in
};
