/*
 * Smooths the lean, maps it to a rate from -1 to 1 and pays that rate out as whole steps; frame()
 * gives 0 until calibrate() has run.
 */
#include "input/Tilt.hpp"

#include <algorithm>
#include <cmath>

namespace tilt {

float command(float leanFromStraight) {
    const float a = std::fabs(leanFromStraight);
    // The negated test also sends a NaN lean to 0.
    if (!(a > kDeadZone)) return 0;
    const float c = std::min(1.0f, (a - kDeadZone) / (kFullLock - kDeadZone));
    return leanFromStraight < 0 ? -c : c;
}

void Steer::calibrate(float lean) {
    straight_ = lean;
    smoothed_ = owed_ = aim_ = 0;
    calibrated_ = true;
}

int Steer::frame(float lean) {
    if (!calibrated_) return 0;
    smoothed_ += (lean - straight_ - smoothed_) * kSmoothing;
    aim_ = command(smoothed_);
    // Straight is straight: no step left over from a lean a moment ago.
    if (aim_ == 0) {
        owed_ = 0;
        return 0;
    }
    // At a steady aim of 0.5 the debt runs 0.5 (step, leaving -0.5), 0, 0.5 (step again).
    owed_ += aim_;
    if (owed_ >= 0.5f) {
        owed_ -= 1;
        return 1;
    }
    if (owed_ <= -0.5f) {
        owed_ += 1;
        return -1;
    }
    return 0;
}

}  // namespace tilt
