// The test car of the options screen: the race car's steering, placing and crash levels
// (carcore), run twice per frame so steering feels the same on the small test road, within
// ±3.1 of the centre, with no grass, no day bookkeeping and nothing that freezes it.
#pragma once

#include "platform/Component.hpp"

class OptPistaLines;

class OptCarBehaviour : public ot::ComponentT<OptCarBehaviour> {
public:
    static constexpr const char* kType = "OptCarBehaviour";

    ot::SceneObject* car = nullptr;
    OptPistaLines* pista = nullptr;
    ot::Node* rodasF = nullptr;
    ot::Node* rodasTD = nullptr;
    ot::Node* rodasTE = nullptr;
    ot::Animation* aniCarBatida = nullptr;
    ot::AnimationClip* aniCarBat1 = nullptr;
    ot::AnimationClip* aniCarBat2 = nullptr;
    ot::AnimationClip* aniCarBat3 = nullptr;
    ot::SoundClip* batida = nullptr;
    ot::SoundClip* batida1 = nullptr;
    ot::SoundClip* batida2 = nullptr;
    ot::SoundClip* freio = nullptr;
    ot::SoundClip* passaGrama = nullptr;
    ot::SoundClip* motorPara = nullptr;
    bool pauseBatida = false;
    bool colideCar = false;
    float desInercia = 0;
    float desL = 0;
    float desFator = 4.2f;
    float valFator = 4.5f;
    float desU = 0;
    float carPX = 0;
    float carPZ = 0;
    float rotCarY = 0;
    float timePause = 2;

    template <class V> void fields(V& v) {
        v("car", car);
        v("pista", pista);
        v("rodasF", rodasF);
        v("rodasTD", rodasTD);
        v("rodasTE", rodasTE);
        v("aniCarBatida", aniCarBatida);
        v("aniCarBat1", aniCarBat1);
        v("aniCarBat2", aniCarBat2);
        v("aniCarBat3", aniCarBat3);
        v("batida", batida);
        v("batida1", batida1);
        v("batida2", batida2);
        v("freio", freio);
        v("passaGrama", passaGrama);
        v("motorPara", motorPara);
        v("pauseBatida", pauseBatida);
        v("colideCar", colideCar);
        v("desInercia", desInercia);
        v("desL", desL);
        v("desFator", desFator);
        v("valFator", valFator);
        v("desU", desU);
        v("carPX", carPX);
        v("carPZ", carPZ);
        v("rotCarY", rotCarY);
        v("timePause", timePause);
    }

    void start() override;
    void update() override;
    void onCollisionEnter(ot::SceneObject& other) override;

    void Esquerda();
    void Direita();

    // The test car keeps within ±3.1 of the road's centre line.
    static constexpr float kLimitX = 3.1f;

private:
    void PosicaoCar();
    void playSound(ot::SoundClip* clip);
    void playJolt(ot::AnimationClip* clip);
    // Where the position step left the car last, for the stop at a car beside it.
    float placedX_ = 0;
    bool placed_ = false;
    int bar_ = 0;  // the bar under the car, as last found
};
