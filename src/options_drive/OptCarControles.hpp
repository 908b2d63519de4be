// Light traffic for the options screen's test road: one opponent from ahead after every
// 4.5 s of driving faster than the fixed traffic speed of 0.32, so every test car is one
// the player catches up with. No days, no quota, nothing from behind.
#pragma once

#include "platform/Component.hpp"

class OptCarBehaviour;
class OptPistaLines;

class OptCarControles : public ot::ComponentT<OptCarControles> {
public:
    static constexpr const char* kType = "OptCarControles";

    OptCarBehaviour* car = nullptr;
    OptPistaLines* pista = nullptr;
    ot::SceneObject* moldeOpCar = nullptr;
    ot::SoundClip* ultraPassa = nullptr;
    ot::SoundClip* retroPassa = nullptr;
    float carRangV1 = 0;
    float timeSpawCar = 0;
    float timeInstance = 4.5f;

    template <class V> void fields(V& v) {
        v("car", car);
        v("pista", pista);
        v("moldeOpCar", moldeOpCar);
        v("ultraPassa", ultraPassa);
        v("retroPassa", retroPassa);
        v("carRangV1", carRangV1);
        v("timeSpawCar", timeSpawCar);
        v("timeInstance", timeInstance);
    }

    void update() override;

    static constexpr float kTrafficSpeed = 0.32f;
    static constexpr float kSpawnEvery = 4.5f;

private:
    void InstanciCar(float local);
};
