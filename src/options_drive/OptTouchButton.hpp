// The touch arrows of the options screen's test drive: the race's five regions and lit
// arrows (input/TouchRegions), driving the test track and the test car.
#pragma once

#include "input/Tilt.hpp"
#include "input/TouchRegions.hpp"
#include "platform/Component.hpp"

#include <vector>

class OptCarBehaviour;
class OptPistaLines;

class OptTouchButton : public ot::ComponentT<OptTouchButton>, public touch::ArrowPad, private touch::TouchTargets {
public:
    static constexpr const char* kType = "OptTouchButton";

    OptCarBehaviour* car = nullptr;
    OptPistaLines* pista = nullptr;

    template <class V> void fields(V& v) {
        v("car", car);
        v("pista", pista);
        padFields(v);
    }

    void start() override;
    void update() override;

private:
    void accelerate() override;
    void brake() override;
    void steerRight() override;
    void steerLeft() override;
    void steerByTilt();
    tilt::Steer tilt_;
    bool touchSteered_ = false;  // an arrow steered in this frame
};
