// What a crash looks like beyond the body's jolt: for a medium or heavy crash a puff of smoke
// and debris bursts from the front of the car and the camera shakes briefly. It reads the
// player car's crash pause only: a pause that begins, or begins again with a longer time,
// is a new crash, and the pause time tells its level.
#pragma once

#include "platform/Component.hpp"

class CarBehaviour;

class ImpactoBatida : public ot::ComponentT<ImpactoBatida> {
public:
    static constexpr const char* kType = "ImpactoBatida";

    CarBehaviour* car = nullptr;
    ot::Node* camera = nullptr;  // shaken about its resting place in the camera rig
    ot::Node* fumaca = nullptr;  // the smoke and debris sprite
    float tremor = 0.09f;  // shake amplitude of a heavy crash (world units)
    float tempo = 0;  // seconds since the last medium or heavy crash
    float duracao = 0;  // how long its effects last; 0 when none runs
    float forca = 0;  // 1 heavy, 0.55 medium

    template <class V> void fields(V& v) {
        v("car", car);
        v("camera", camera);
        v("fumaca", fumaca);
        v("tremor", tremor);
        v("tempo", tempo);
        v("duracao", duracao);
        v("forca", forca);
    }

    void start() override;
    void update() override;

private:
    bool wasPaused_ = false;
    float lastPause_ = 0;
    ot::Vec3 shake_{0};  // the offset given to the camera last frame
};
