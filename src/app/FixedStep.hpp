// The game's clock in a window or a browser: the rules move things by a fixed amount per
// frame, so game frames run at exactly 60 per second of real time whatever the display's
// refresh rate. Each display refresh adds its real time; whole steps of it become game
// frames, the rest waits for the next refresh.
#pragma once

namespace ot {

class FixedStep {
public:
    static constexpr double kStep = 1.0 / 60.0;
    // A stall (window dragged, tab in the background, a debugger) becomes at most this
    // many game frames; the rest of the time is dropped.
    static constexpr int kMaxCatchUp = 5;

    // Adds one display interval of real time; returns how many game frames to run now.
    int advance(double seconds) {
        if (!(seconds > 0)) seconds = 0;  // a clock that stood still or went back
        seconds = snapped(seconds);
        // The display's pace, smoothed: above 75 Hz render blending pays off.
        interval_ = interval_ == 0 ? seconds : interval_ + 0.05 * (seconds - interval_);
        acc_ += seconds;
        int n = 0;
        while (acc_ + kSlack >= kStep && n < kMaxCatchUp) {
            acc_ -= kStep;
            ++n;
        }
        if (acc_ + kSlack >= kStep) {
            dropped_ += acc_;
            acc_ = 0;
        }
        if (acc_ < 0) acc_ = 0;
        frames_ += n;
        return n;
    }
    // How far real time has gone into the next game frame, 0 to 1 (render blending).
    double alpha() const { return acc_ / kStep; }
    long frames() const { return frames_; }
    // The display refreshes faster than the game runs (above 75 Hz).
    bool fastDisplay() const { return interval_ > 0 && interval_ < 1.0 / 75.0; }

    // An interval within 0.2 ms of a whole number of 120 Hz refreshes (up to four) is taken
    // as exactly that: vsync's jitter on a 60 or 120 Hz display then never turns one
    // refresh into none and the next into two game frames. A 59.94 Hz display so runs the
    // game 0.1 % slow, one game frame a refresh, as a 60 Hz one does.
    static double snapped(double seconds) {
        for (int k = 1; k <= 4; ++k) {
            const double whole = k / 120.0;
            if (seconds > whole - kSnap && seconds < whole + kSnap) return whole;
        }
        return seconds;
    }
    static constexpr double kSnap = 0.0002;
    double droppedSeconds() const { return dropped_; }

private:
    // Display intervals that add up to a whole step in theory (1/120 + 1/120) may fall a
    // rounding error short in practice: a microsecond counts as reached.
    static constexpr double kSlack = 1e-6;
    // The first refresh runs a game frame at once: nothing is drawn before the scene ran.
    double acc_ = kStep;
    double dropped_ = 0;
    double interval_ = 0;
    long frames_ = 0;
};

}  // namespace ot
