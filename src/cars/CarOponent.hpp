// One opponent car of the race, a copy of the spawner's template: it moves in depth by the
// difference between the player's speed and its own, follows the bar under it through the
// curves, is scaled by depth, turns with the road, lights up in the late phases, plays the
// passing sound level with the player and removes itself when it leaves the strip.
#pragma once

#include "platform/Component.hpp"

#include <string>
#include <vector>

class CarControles;

class CarOponent : public ot::ComponentT<CarOponent> {
public:
    static constexpr const char* kType = "CarOponent";

    CarControles* carC = nullptr;
    std::vector<ot::Node*> carPeca;
    ot::Node* opCar = nullptr;
    ot::Node* corpo = nullptr;  // the drawn body below opCar: turned along the road
    float velo = 0;
    float veloI = 0;
    float velCar = 0;
    float posCarX = 0;
    float rotCarY = 0;
    float posCarZ = 0;
    float posZ = 0;
    float posY = -1.714f;
    ot::Node* aeroFole = nullptr;
    ot::Node* baseAeroFole = nullptr;
    ot::Node* baseT = nullptr;
    ot::Node* baseF = nullptr;
    ot::Node* rodasF = nullptr;
    ot::Node* rodasTD = nullptr;
    ot::Node* rodasTE = nullptr;
    int n = 0;
    int posCar = 0;
    int corS = 0;
    ot::Color c1{0, 0, 0, 0}, c2{0, 0, 0, 0}, c3{0, 0, 0, 0}, c4{0, 0, 0, 0};
    ot::Color c5{0, 0, 0, 0}, c6{0, 0, 0, 0}, c7{0, 0, 0, 0}, c8{0, 0, 0, 0};
    ot::Color cor{0, 0, 0, 0};

    template <class V> void fields(V& v) {
        v("carC", carC);
        v("carPeca", carPeca);
        v("opCar", opCar);
        v("corpo", corpo);
        v("velo", velo);
        v("veloI", veloI);
        v("velCar", velCar);
        v("posCarX", posCarX);
        v("rotCarY", rotCarY);
        v("posCarZ", posCarZ);
        v("posZ", posZ);
        v("posY", posY);
        v("aeroFole", aeroFole);
        v("baseAeroFole", baseAeroFole);
        v("baseT", baseT);
        v("baseF", baseF);
        v("rodasF", rodasF);
        v("rodasTD", rodasTD);
        v("rodasTE", rodasTE);
        v("n", n);
        v("posCar", posCar);
        v("corS", corS);
        v("c1", c1);
        v("c2", c2);
        v("c3", c3);
        v("c4", c4);
        v("c5", c5);
        v("c6", c6);
        v("c7", c7);
        v("c8", c8);
        v("cor", cor);
    }

    void start() override;
    void update() override;

private:
    void tamCar(float xT, float yT, float zT);
    void DefineCar();
    void PecasCar(const char* modo);
    // Placements so far: the body is shown from the second one on, once both the lane and
    // the depth table come from a place the car really took (the copy's first frame still
    // tests the depth table against the pose it was copied at).
    int placements_ = 0;
};
