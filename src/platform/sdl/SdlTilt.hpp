// A phone's accelerometer through SDL's sensor API: the device's lean to the right of its
// screen, fed to the input model each refresh (tilt steering). A game controller's motion
// sensor is not this: a pad is not held like a wheel, and SDL reports it with the pad.
#pragma once

#include "platform/InputQueue.hpp"

struct _SDL_Sensor;

namespace ot {

class SdlTilt {
public:
    ~SdlTilt() { close(); }
    // Opens the first accelerometer the device has; false without one (a desktop).
    bool open();
    void close();
    bool present() const { return sensor_ != nullptr; }
    // The reading now, as the screen is turned, into the queue.
    void refresh(InputQueue& out);

private:
    _SDL_Sensor* sensor_ = nullptr;
    bool subsystem_ = false;
};

}  // namespace ot
