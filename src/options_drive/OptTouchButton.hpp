// The touch arrows of the options screen's test drive: the race's five regions and lit
// arrows (input/TouchRegions), driving the test track and the test car.
#pragma once

#include "input/TouchRegions.hpp"
#include "platform/Component.hpp"

#include <vector>

class OptCarBehaviour;
class OptPistaLines;

class OptTouchButton : public ot::ComponentT<OptTouchButton>, private touch::TouchTargets {
public:
    static constexpr const char* kType = "OptTouchButton";

    OptCarBehaviour* car = nullptr;
    OptPistaLines* pista = nullptr;
    ot::SceneObject* setaCima = nullptr;
    ot::SceneObject* setaBaixo = nullptr;
    ot::SceneObject* setaDir = nullptr;
    ot::SceneObject* setaEsq = nullptr;
    std::vector<ot::Vec4> posSeta;  // regions 0..4: (xmin, ymin, xmax, ymax), touch pixels
    ot::Texture* setaCimaOff = nullptr;
    ot::Texture* setaBaixoOff = nullptr;
    ot::Texture* setaDirOff = nullptr;
    ot::Texture* setaEsqOff = nullptr;
    ot::Texture* setaCimaOn = nullptr;
    ot::Texture* setaBaixoOn = nullptr;
    ot::Texture* setaDirOn = nullptr;
    ot::Texture* setaEsqOn = nullptr;

    template <class V>
    void fields(V& v) {
        v("car", car);
        v("pista", pista);
        v("setaCima", setaCima);
        v("setaBaixo", setaBaixo);
        v("setaDir", setaDir);
        v("setaEsq", setaEsq);
        v("posSeta", posSeta);
        v("setaCimaOff", setaCimaOff);
        v("setaBaixoOff", setaBaixoOff);
        v("setaDirOff", setaDirOff);
        v("setaEsqOff", setaEsqOff);
        v("setaCimaOn", setaCimaOn);
        v("setaBaixoOn", setaBaixoOn);
        v("setaDirOn", setaDirOn);
        v("setaEsqOn", setaEsqOn);
        v("diH1", diH1);
        v("diH2", diH2);
        v("diH3", diH3);
        v("diH4", diH4);
        v("diH5", diH5);
        v("diV1", diV1);
        v("diV2", diV2);
        v("diV3", diV3);
        v("diV4", diV4);
        v("diV5", diV5);
    }

    void start() override;
    void update() override;

private:
    // Screen width and height divided by 2, 4, 8, 16, 32 (whole-number division).
    float diH1 = 0, diH2 = 0, diH3 = 0, diH4 = 0, diH5 = 0;
    float diV1 = 0, diV2 = 0, diV3 = 0, diV4 = 0, diV5 = 0;
    touch::Arrows arrows;

    void accelerate() override;
    void brake() override;
    void steerRight() override;
    void steerLeft() override;
};
