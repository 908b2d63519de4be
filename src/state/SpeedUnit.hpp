// The process-wide speed unit. The options screen sets it (TelaOptions::Kmh and Mph are
// these two); the settings file and the dashboard read it here, without the screen.
#pragma once

struct SpeedUnit {
    // Kmh alone decides; Mph is always its complement.
    static inline bool Kmh = true;
    static inline bool Mph = false;
};
