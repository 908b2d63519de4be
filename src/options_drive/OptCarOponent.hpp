// One test opponent, a copy of the options screen's opponent template: the race
// opponent's lanes, bar following, depth table and yaw (oppcore) at the test road's
// heights, driving at the fixed traffic speed, with no lights, no count and no pause.
#pragma once

#include "platform/Component.hpp"

#include <vector>

class OptCarControles;

class OptCarOponent : public ot::ComponentT<OptCarOponent> {
public:
    static constexpr const char* kType = "OptCarOponent";

    OptCarControles* carC = nullptr;
    std::vector<ot::Node*> carPeca;
    ot::Node* opCar = nullptr;
    ot::Node* corpo = nullptr;  // the drawn body below opCar: turned along the road
    float velo = 0;
    float veloI = 0;
    float posCarX = 0;
    float rotCarY = 0;
    float posZ = 0;
    float posY = -9.1f;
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
        v("posCarX", posCarX);
        v("rotCarY", rotCarY);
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

    // The bars the passing sound plays on: level with the test car.
    static constexpr int kPassFirstBar = 4;
    static constexpr int kPassLastBar = 6;

private:
    void tamCar(float xT, float yT, float zT);
    void DefineCar();
    // Kept for the template's light looks; no step of the test drive switches them.
    void PecasCar(const char* modo);
};
