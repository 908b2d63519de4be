// Tilt steering (phones): the phone held like a wheel steers the car. The host turns its
// motion sensor's reading into one angle, the phone's lean to the right of its screen
// (Input::tilt, ot::leanRight); a race takes the angle it is held at as it starts as
// straight, and steers by how far the phone leans from there.
//
// The car steers by steps (a key held steers one step each frame), so a part lean steers
// on a part of the frames: at half lock every other frame, at full lock every frame, as
// holding the key does.
#pragma once

#include "platform/Math.hpp"

namespace tilt {

// Leans within this many degrees of straight steer nothing; this many or more is full lock.
constexpr float kDeadZone = 3.0f;
constexpr float kFullLock = 27.0f;
// How much of the way to a new reading the smoothed lean goes in a frame (a sensor's jitter
// smoothed over about a tenth of a second).
constexpr float kSmoothing = 0.3f;

// How hard to steer for a lean from straight: 0 inside the dead zone, rising evenly to 1
// (right) or -1 (left) at full lock.
float command(float leanFromStraight);

// One race's tilt steering: straight, the smoothed lean, and the steps owed.
class Steer {
public:
    // The lean that steers straight from now on.
    void calibrate(float lean);
    bool calibrated() const { return calibrated_; }
    // One frame's steering for the lean read now: +1 a step right, -1 a step left, 0 none.
    int frame(float lean);
    // What frame() last aimed at, -1 to 1 (the smoothed lean's command).
    float aim() const { return aim_; }

private:
    bool calibrated_ = false;
    float straight_ = 0, smoothed_ = 0, owed_ = 0, aim_ = 0;
};

}  // namespace tilt
