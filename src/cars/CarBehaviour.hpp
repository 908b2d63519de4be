// The player's car in the race: steering, placing the car each frame, the grass beside the
// road, crashes into opponents with their crash pause, and the day's bookkeeping
// (quota, cars left, day number).
#pragma once

#include "platform/Component.hpp"

class PistaLines;
class PainelPontos;
class CarControles;

class CarBehaviour : public ot::ComponentT<CarBehaviour> {
public:
    static constexpr const char* kType = "CarBehaviour";

    ot::SceneObject* car = nullptr;
    PistaLines* pista = nullptr;
    PainelPontos* painel = nullptr;
    CarControles* carC = nullptr;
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
    bool grama = false;
    bool pauseBatida = false;
    bool colideCar = false;
    float desInercia = 0;
    float desL = 0;
    float desFator = 4.2f;
    float divFator = 4.5f;
    float desU = 0;
    float carPX = 0;
    float carPZ = 0;
    float rotCarY = 0;
    float timePause = 2;
    int maxCars = 0;
    int nCars = 0;
    int nFase = 1;

    template <class V> void fields(V& v) {
        v("car", car);
        v("pista", pista);
        v("painel", painel);
        v("carC", carC);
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
        v("grama", grama);
        v("pauseBatida", pauseBatida);
        v("colideCar", colideCar);
        v("desInercia", desInercia);
        v("desL", desL);
        v("desFator", desFator);
        v("divFator", divFator);
        v("desU", desU);
        v("carPX", carPX);
        v("carPZ", carPZ);
        v("rotCarY", rotCarY);
        v("timePause", timePause);
        v("maxCars", maxCars);
        v("nCars", nCars);
        v("nFase", nFase);
    }
    template <class M> static void messages(M& m) {
        m("Esquerda", &CarBehaviour::Esquerda);
        m("Direita", &CarBehaviour::Direita);
    }

    // Steer left / right: set desL from the current speed; the next position step applies it.
    void Esquerda();
    void Direita();

    void start() override;
    void update() override;
    void onTriggerStay(ot::SceneObject& other) override;
    void onTriggerExit(ot::SceneObject& other) override;
    void onCollisionEnter(ot::SceneObject& other) override;

private:
    void PosicaoCar();
    // The car's own audio source: give it a clip and play it from the start.
    void playSound(ot::SoundClip* clip);
    void playJolt(ot::AnimationClip* clip);
    // Where the position step left the car last, for the stop at a car beside it.
    float placedX_ = 0;
    bool placed_ = false;
    int bar_ = 0;  // the bar under the car, as last found
};
