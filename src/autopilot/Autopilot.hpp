// The autopilot: a driver that plays the race as a player does. It looks at what is on the
// screen (the road under the car, the opponents' places and how fast they come, the curve)
// and presses the logical keys W, S, A and D on the engine's input model. It never writes a
// field of the game.
//
// Use, once per frame, before the frame runs (after the frame's own input events):
//
//     autopilot::Autopilot pilot;                     // or Autopilot(Autopilot::humanLike())
//     ...
//     pilot.drive(engine);                            // sets W/S/A/D for the coming frame
//     engine.frame(dt);
//
// Outside a race (menus, game-over screen) and while the race is paused, drive() holds no
// key. release(engine.input) lets go of every key it holds, to hand the car back to a
// player; call drive() again to take over. stats() counts what it saw of the current and
// past races (days reached, cars passed, crashes, frames on the grass), for reports.
//
// The two drivers share the same planner:
//   - the good one sees every opponent on the road at once and reacts in the same frame;
//   - the human-like one sees only what is inside the camera's view, decides on what it saw
//     a reaction time ago (0.25 s) and keeps each decision (lane, pedal) at least 0.2 s;
//     its own car it feels as it is.
// For hosts, Takeover (Takeover.hpp) hooks a driver in front of every frame of an engine and
// hands the car back on a player's input; the menu's demo race is Demo.hpp.
#pragma once

#include <array>
#include <cstdint>

namespace ot {
class Engine;
class Input;
class Scene;
}  // namespace ot

namespace autopilot {

struct Settings {
    bool onScreenOnly = false;  // sees only the opponents inside the camera's view
    int reactionFrames = 0;  // decides on what it saw this many frames ago
    int holdFrames = 0;  // keeps a lane or pedal decision at least this many frames
    float cruise = 0.62f;  // speed it drives at while the road is clear
    bool dodges = true;  // false: keeps to the middle lane with the throttle held, whatever comes
};

struct Stats {
    int races = 0;  // races it drove in (a new race scene counts one)
    int bestDay = 0;  // highest day number reached
    long carsPassed = 0;  // cars counted off the quota
    int crashes = 0;  // crash pauses started
    long grassFrames = 0;  // frames with the car on the grass
    long raceFrames = 0;  // frames driven
    int daysWon = 0;  // days ended with the quota met, in the current race
    int quotaFrame = -1;  // frame of the first race at which day 1's quota was met, -1 if never
    int dayOneLeft = -1;  // cars still to pass when the first race's day 1 ended, -1 before
};

class Autopilot {
public:
    explicit Autopilot(Settings s = {}) : set_(s) {}
    static Settings good() { return Settings{}; }
    static Settings humanLike() { return Settings{true, 15, 12, 0.46f}; }
    static Settings neverDodging() { return Settings{false, 0, 0, 0.62f, false}; }

    // Presses W/S/A/D for the coming frame (or none, outside a race).
    void drive(ot::Engine& e);
    // Lets go of every key this driver holds.
    void release(ot::Input& in);
    const Stats& stats() const { return stats_; }
    // W, S, A, D as this driver holds them now.
    const bool* keysHeld() const { return keys_; }
    const Settings& settings() const { return set_; }

    // What the driver sees of one opponent.
    struct Seen {
        const void* id = nullptr;
        float x = 0, z = 0;
        float rel = 0;  // depth it closes per frame (positive: coming towards the player)
        int lane = 0;  // -2..2
    };
    static constexpr int kMaxSeen = 48;
    struct View {
        bool valid = false;
        float carX = 0, carZ = 0;
        float roadX = 0, roadW = 1;  // road centre and bar width at the car's depth
        float velo = 0;
        int posC = 0;
        int n = 0;
        std::array<Seen, kMaxSeen> cars{};
        // The road as drawn: each bar's centre, width and depth.
        static constexpr int kBars = 80;
        int bars = 0;
        std::array<float, kBars> barX{}, barW{}, barZ{};
        float offset = 0;  // how far from the lane's centre to keep, away from a car beside
    };

private:
    void look(ot::Scene& s, View& v);
    // Chooses lane and pedal: the car and the road as they are now, the opponents from a view
    // taken `ago` frames back (moved on by their speeds since).
    void plan(const View& now, const View& seen, int ago);
    // Where an opponent seen in the view will be sideways when it stands at depth z.
    static float placeAt(const View& v, const Seen& c, float z);
    // The steps of plan(): when each lane would be hit, the roomiest place in a lane.
    static void laneHits(const View& v, int ago, float u, float rate, int firstHit[5], bool fromAhead[5]);
    static float roomiestOffset(const View& v, int lane, int ago);
    void count(ot::Scene& s);
    void press(ot::Input& in, bool w, bool s, bool a, bool d);

    Settings set_;
    Stats stats_;
    // Snapshots of the last frames, for the reaction time.
    static constexpr int kHistory = 32;
    std::array<View, kHistory> history_{};
    int head_ = 0;
    long seenFrames_ = 0;
    // Previous depth of each opponent, for its speed.
    std::array<Seen, kMaxSeen> last_{};
    // Current decisions.
    int lane_ = 0;
    float offset_ = 0;  // from the lane's centre, world units
    int pedal_ = 1;  // 1 throttle, 0 none, -1 brake
    int laneHeld_ = 0, pedalHeld_ = 0;
    bool keys_[4] = {false, false, false, false};  // W, S, A, D as pressed
    bool holding_ = false;
    // Race bookkeeping for the stats.
    std::uint64_t raceId_ = 0;
    long raceFrame_ = 0;
    int lastCars_ = -1;
    int lastDay_ = 0;
    bool lastPause_ = false;
};

}  // namespace autopilot
