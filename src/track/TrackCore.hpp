// The road strip and the driving rules shared by the race track (PistaLines) and the
// options test drive (OptPistaLines): the curve table, the bar layout, the bars by
// curve level, the throttle, the gear ladder and the curve push values.
//
// A plain base class, not a component. A derived component
//   - lists trackFields(v) inside its own fields(),
//   - points `motor` at its engine sound (its object's audio source) in start(),
//   - keeps what differs between the two tracks: the brake, the push threshold, the
//     background, the day clock.
#pragma once

#include "platform/Math.hpp"

#include <cstddef>
#include <vector>

namespace ot {
class Node;
class AudioSource;
}  // namespace ot

class TrackCore {
public:
    static constexpr int kBars = 80;
    // Sideways offset of each bar at curve levels 1, 2, 3, 4 (x, y, z, w). Level -n uses
    // the negated column n. Fixed data.
    static const ot::Vec4 kCurvas[kBars];

    float Velo = 0;  // speed, per frame
    float Seno = 0;  // speed term cos(2·Velo)/1000
    float valAcel = 0;  // throttle step (0.001 from start-up)
    float valFreio = 0;  // second brake step (0.002 from start-up)
    int marcha = 0;  // gear: 0 rest, 1..7, 10 reverse
    int posC = 0;  // curve level -4..4
    float inercia = 0;  // curve push
    float inerFator = 4;  // copy of the global inertia divisor
    float rotCarY = 0;  // yaw of the cars for the current level, degrees
    std::vector<ot::Node*> line;  // the 80 bars, 0 nearest the camera
    ot::Node* lineIni = nullptr;  // origin of the strip
    ot::Node* car = nullptr;  // the player's car node, pushed in curves
    std::vector<ot::Vec4> pos;  // bar positions (x rewritten each frame; w unused)
    std::vector<ot::Vec4> p;  // the curve table, filled at start

    // Engine sound; null means silent (pitch and loop steps are skipped).
    ot::AudioSource* motor = nullptr;
    // Set once the engine-stop sound holds the engine's source: throttle and brake leave
    // the source alone from then on, so that sound plays once, at its own pitch.
    bool engineStopped = false;

    template <class V> void trackFields(V& v) {
        v("Velo", Velo);
        v("Seno", Seno);
        v("valAcel", valAcel);
        v("valFreio", valFreio);
        v("marcha", marcha);
        v("posC", posC);
        v("inercia", inercia);
        v("inerFator", inerFator);
        v("rotCarY", rotCarY);
        v("line", line);
        v("lineIni", lineIni);
        v("car", car);
        v("pos", pos);
        v("p", p);
    }

    // Fills p with the curve table (80 entries), whatever the scene held.
    void ColetaPts();
    // Start-up layout: bar i at lineIni + (0, 0, 0.16·i), local scale (0.8 − 0.01·i, 1, 0.016);
    // pos gets those positions (w kept).
    void layBars();
    // Sideways offset of one table row at a level; false (out is untouched) outside −4..4.
    static bool curveX(const ot::Vec4& row, int level, float& out);
    // Bars 79 down to 0: x of pos from the table by posC, then each bar placed at its pos.
    void placeBars();
    // oppcore::barUnder(line, z, current), from the bars' depths kept while no bar moved
    // (an opponent asks several times a frame, and the bars move only when the curve level
    // changes).
    int barUnder(float z, int current) const;
    // oppcore::roadHeading(line, z, across, hint), from the same kept bars; the headings at
    // each bar for the five lanes are kept with them.
    float roadHeading(float z, float across, int hint) const;

    // Throttle: engine on and looping, Velo += Seno + valAcel while Seno ≥ 0, pitch up by
    // the gear's step, capped at 2.2.
    void Acelera();
    // First step of both brakes: the engine sound on and looping.
    void engineOnLoop();
    // Last step of both brakes: pitch down by the gear's step, never below the lowest
    // pitch of the gear ladder (a note pushed to 0 or below falls silent).
    void brakePitch();
    // Seno := cos(2·Velo)/1000.
    void speedTerm();
    // Gear and pitch from Velo (later tests override earlier ones).
    void gearLadder();
    // inercia and rotCarY for the current posC; false, changing neither, outside −4..4.
    bool curveConsequences();
    // Moves the car node sideways along its own axes by inercia/3 (posC ≥ 0) or
    // inercia/−3 (posC < 0): towards the outside of the bend.
    void pushCar();

    // Pitch steps by gear (index = marcha; 0 for gears without a step).
    static float throttlePitchStep(int gear);
    static float brakePitchStep(int gear);
    static constexpr float kMaxPitch = 2.2f;
    static constexpr float kMinPitch = 0.8f;  // the lowest pitch the gear ladder sets
    // Level constant added to Velo/inerFator in a curve of that magnitude (0 for level 0).
    static float curveConstant(int level);

private:
    // What placeBars last set each bar to: the same position under an unmoved parent gives
    // the same local position again, so a bar whose curve level stayed is left as it is (and
    // its kept world values stay valid for the many reads of the frame).
    struct BarPlaced {
        ot::Vec3 world{0}, local{0};
        bool valid = false;  // placed under the bars' parent
        const ot::Node* bar = nullptr;
    };
    std::vector<BarPlaced> placed_;
    unsigned placedMoves_ = 0;  // the parent's child moves after the last placing
    // The bars' depths as last read, good while the bars are the same nodes under the same
    // parent and that parent has seen no child move (Node::childMoves).
    struct BarDepths {
        bool valid = false;
        bool sorted = false;  // each bar deeper than the one before
        std::size_t count = 0;
        const ot::Node* parent = nullptr;
        unsigned moves = 0;
        const ot::Node* bars[kBars] = {};
        float z[kBars] = {};
        float x[kBars] = {}, width[kBars] = {};  // the bars' x and local x scale
        // oppcore's heading at bar i for lane factor -3.1, -1.6, 0, 1.6, 3.1 once worked out.
        float heading[kBars][5] = {};
        bool headed[kBars][5] = {};
    };
    // The kept bars, read again if they may have moved; false: they cannot be kept.
    bool keptBars() const;
    mutable BarDepths depths_;
    const ot::Node* placedParent_ = nullptr;  // the bars' parent then, and its world matrix
    ot::Mat4 placedParentWorld_{1};
};
