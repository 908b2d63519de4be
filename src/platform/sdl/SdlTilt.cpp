#include "platform/sdl/SdlTilt.hpp"

#include <SDL.h>

namespace ot {

bool SdlTilt::open() {
    if (sensor_) return true;
    if (!subsystem_) {
        if (SDL_InitSubSystem(SDL_INIT_SENSOR) != 0) return false;
        subsystem_ = true;
    }
    for (int i = 0; i < SDL_NumSensors() && !sensor_; ++i)
        if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) sensor_ = SDL_SensorOpen(i);
    return sensor_ != nullptr;
}

void SdlTilt::close() {
    if (sensor_) SDL_SensorClose(sensor_);
    sensor_ = nullptr;
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_SENSOR);
    subsystem_ = false;
}

void SdlTilt::refresh(InputQueue& out) {
    if (!sensor_) return;
    SDL_SensorUpdate();
    float a[3] = {0, 0, 0};
    if (SDL_SensorGetData(sensor_, a, 3) != 0) return;
    // At rest the accelerometer reads the ground's pull the other way: "up", in the
    // device's axes.
    int angle = 0;
    switch (SDL_GetDisplayOrientation(0)) {
        case SDL_ORIENTATION_LANDSCAPE: angle = 90; break;  // its right side up
        case SDL_ORIENTATION_PORTRAIT_FLIPPED: angle = 180; break;
        case SDL_ORIENTATION_LANDSCAPE_FLIPPED: angle = 270; break;
        default: break;
    }
    if (a[0] == 0 && a[1] == 0 && a[2] == 0) return;  // no reading yet
    out.setTilt(leanRight({a[0], a[1], a[2]}, angle));
}

}  // namespace ot
