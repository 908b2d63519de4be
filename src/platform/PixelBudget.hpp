// How many canvas pixels a browser host renders per CSS pixel. Dense phone screens (3 or
// more device pixels per CSS pixel) cost the renderer nine times the pixels of a plain
// one for a picture a player can hardly tell apart, so the canvas stops at a ceiling
// (2 unless configured) and is scaled up to fill the screen. When frames keep running
// late it steps lower, never below a floor (one pixel per CSS pixel unless set lower, as
// for a software renderer, or the screen's own ratio, if that is less); after a long run
// of frames on time it tries a step higher again, waiting twice as long after each step
// down, so a device that cannot hold a level does not see-saw around it.
#pragma once

namespace ot {

class PixelBudget {
public:
    explicit PixelBudget(double ceiling = 2.0) { setCeiling(ceiling); }

    // A bad value (not a number, under lowest, 16 or more) keeps the default. A ceiling
    // under the floor wins over it: it is the player's (or a test's) own setting.
    void setCeiling(double c) { ceiling_ = c >= lowest && c < 16 ? c : 2.0; }
    double ceiling() const { return ceiling_; }
    // The least that late frames take it to. A bad value changes nothing.
    void setFloor(double f) {
        if (f >= lowest && f < 16) floor_ = f;
    }
    // Where the ratio begins when the device is known to be slow (a software renderer):
    // late frames lower it from there, as from the ceiling. A bad value changes nothing.
    void startAt(double cap) {
        if (cap >= lowest && cap < 16) cap_ = cap;
    }

    // Canvas pixels per CSS pixel for a screen of this device pixel ratio.
    double ratio(double devicePixelRatio) const {
        const double top = most(devicePixelRatio);
        const double r = top < cap_ ? top : cap_;
        const double f = least(devicePixelRatio);
        return r < f ? f : r;
    }

    // Once a second of frames: the frames shown per second. Two late seconds in a row
    // (under lateFps) lower the ratio by a fifth; one on-time second forgives a late one,
    // so a single slow scene load changes nothing. A run of on-time seconds (at least
    // onTimeFps; riseAfter of them at first, twice as many after each step down) raises
    // it by a quarter, up to the ceiling. True when the ratio changed.
    bool observe(double devicePixelRatio, double framesPerSecond) {
        const double before = ratio(devicePixelRatio);
        if (!(framesPerSecond >= lateFps)) {
            onTime_ = 0;
            if (++late_ < 2) return false;
            late_ = 0;
            const double f = least(devicePixelRatio);
            cap_ = before * 0.8 > f ? before * 0.8 : f;
            if (ratio(devicePixelRatio) == before) return false;
            wait_ = wait_ * 2 < maxWait ? wait_ * 2 : maxWait;
            return true;
        }
        late_ = 0;
        if (!(framesPerSecond >= onTimeFps) || before >= most(devicePixelRatio)) {
            onTime_ = 0;
            return false;
        }
        if (++onTime_ < wait_) return false;
        onTime_ = 0;
        cap_ = before * 1.25;
        return ratio(devicePixelRatio) != before;
    }

    static constexpr double lateFps = 50.0;  // 60 Hz frames that miss about one refresh in six
    static constexpr double onTimeFps = 58.0;
    static constexpr int riseAfter = 10;  // seconds on time before the first step up
    static constexpr int maxWait = 160;
    static constexpr double lowest = 0.25;

private:
    static double screen(double dpr) { return dpr > 0 && dpr < 16 ? dpr : 1.0; }
    double most(double dpr) const {
        const double s = screen(dpr);
        return s < ceiling_ ? s : ceiling_;
    }
    double least(double dpr) const {
        const double s = screen(dpr), m = most(dpr);
        const double f = s < floor_ ? s : floor_;
        return f < m ? f : m;
    }

    double ceiling_ = 2.0;
    double floor_ = 1.0;
    double cap_ = 1e9;  // lowered by late frames, raised by a run of frames on time
    int late_ = 0;
    int onTime_ = 0;
    int wait_ = riseAfter;
};

}  // namespace ot
