// Tilt steering, a phone's setting: off until the player turns it on on the options screen,
// which offers it only where the device has a motion sensor (input/Tilt.hpp steers by it).
#pragma once

struct TiltSetting {
    static inline bool on = false;
    // The browser refused the motion sensor: seconds (real time) the options screen still
    // says so where the setting was.
    static inline float refusedNote = 0;
    static constexpr float kRefusedNoteSeconds = 4.0f;
    // The setting goes back off and the screen says why.
    static void refused() {
        on = false;
        refusedNote = kRefusedNoteSeconds;
    }
};
