// The race's on-screen touch arrows: five regions along the bottom edge of the screen that
// accelerate, brake and steer while a finger is down in them, and four arrow pictures
// that light up when touched. The pad itself is the input layer's (input/TouchRegions);
// this is its binding to the race's car and track, as OptTouchButton is the options
// screen's.
#pragma once

#include "input/Tilt.hpp"
#include "input/TouchRegions.hpp"
#include "platform/Component.hpp"

#include <vector>

class CarBehaviour;
class PistaLines;

class TouchButton : public ot::ComponentT<TouchButton>, public touch::ArrowPad, private touch::TouchTargets {
public:
    static constexpr const char* kType = "TouchButton";

    CarBehaviour* car = nullptr;
    PistaLines* pista = nullptr;

    template <class V> void fields(V& v) {
        v("car", car);
        v("pista", pista);
        padFields(v);
    }

    void start() override;
    void update() override;
    void onGui() override;

private:
    void accelerate() override;
    void brake() override;
    void steerRight() override;
    void steerLeft() override;
    void steerByTilt();
    tilt::Steer tilt_;
    bool touchSteered_ = false;  // an arrow steered in this frame
};
