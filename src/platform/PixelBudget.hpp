// How many canvas pixels a browser host renders per CSS pixel. Dense phone screens (3 or
// more device pixels per CSS pixel) cost the renderer nine times the pixels of a plain
// one for a picture a player can hardly tell apart, so the canvas stops at a ceiling
// (2 unless configured) and is scaled up to fill the screen; when frames keep running
// late it steps lower, never below one pixel per CSS pixel (or the screen's own ratio,
// if that is less).
#pragma once

namespace ot {

class PixelBudget {
public:
    explicit PixelBudget(double ceiling = 2.0) { setCeiling(ceiling); }

    // A bad value (not a number, zero or less) keeps the default.
    void setCeiling(double c) { ceiling_ = c > 0 && c < 16 ? c : 2.0; }
    double ceiling() const { return ceiling_; }
    // Where the ratio begins when the device is known to be slow (a software renderer):
    // late frames lower it from there, as from the ceiling. A bad value changes nothing.
    void startAt(double cap) {
        if (cap > 0 && cap < 16) cap_ = cap;
    }

    // Canvas pixels per CSS pixel for a screen of this device pixel ratio.
    double ratio(double devicePixelRatio) const {
        const double dpr = devicePixelRatio > 0 && devicePixelRatio < 16 ? devicePixelRatio : 1.0;
        double r = dpr < ceiling_ ? dpr : ceiling_;
        if (r > cap_) r = cap_;
        const double floor = dpr < 1.0 ? dpr : 1.0;
        return r < floor ? floor : r;
    }

    // Once a second of frames: the frames shown per second. Two late seconds in a row
    // (under lateFps) lower the ratio by a fifth; one on-time second forgives a late one,
    // so a single slow scene load changes nothing. True when the ratio changed.
    bool observe(double devicePixelRatio, double framesPerSecond) {
        if (!(framesPerSecond >= lateFps)) {
            if (++late_ < 2) return false;
            late_ = 0;
            const double before = ratio(devicePixelRatio);
            const double floor = devicePixelRatio > 0 && devicePixelRatio < 1.0 ? devicePixelRatio : 1.0;
            cap_ = before * 0.8 > floor ? before * 0.8 : floor;
            return ratio(devicePixelRatio) != before;
        }
        late_ = 0;
        return false;
    }

    static constexpr double lateFps = 50.0;  // 60 Hz frames that miss about one refresh in six

private:
    double ceiling_ = 2.0;
    double cap_ = 1e9;  // lowered by late frames
    int late_ = 0;
};

}  // namespace ot
