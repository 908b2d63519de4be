// What a race gave, counted frame by frame the same way wherever it runs: in the game at the
// end of a daily race (what the player claims) and on the board that replays the recording
// (what it stores). A run ends when the race scene is left: lost (the game-over screen) or
// given up from the pause panel (the menu).
//
//     daily::RunTally tally;          // made while the race scene runs, before its first frame
//     ...each game frame: host.gameFrame(dt); tally.afterFrame(engine);
//     if (tally.ended()) use tally.result();
#pragma once

#include <string>

namespace ot {
class Engine;
class Scene;
}  // namespace ot
class CarBehaviour;

namespace daily {

// The scene of the race a daily run is.
constexpr const char* kRaceScene = "PlayCarComum";

struct RunResult {
    enum End { Running, Lost, GivenUp };
    End end = Running;
    int distance = 0;  // the odometer at the end
    int day = 0;  // the day the run ended in
    int cars = 0;  // cars counted off the days' quotas
    long frames = 0;  // game frames of the race
    double seconds = 0;  // the race's own clock (a paused race's clock stands still)
    long timeMs() const { return static_cast<long>(seconds * 1000.0 + 0.5); }
};

const char* endName(RunResult::End e);

class RunTally {
public:
    // After each game frame of the race (its first included).
    void afterFrame(ot::Engine& engine);
    bool ended() const { return result_.end != RunResult::Running; }
    const RunResult& result() const { return result_; }

private:
    ot::Scene* race_ = nullptr;
    CarBehaviour* car_ = nullptr;
    int lastCars_ = -1;
    RunResult result_;
};

}  // namespace daily
