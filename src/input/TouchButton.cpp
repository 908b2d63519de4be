#include "input/TouchButton.hpp"

#include "platform/Engine.hpp"
#include "platform/Scene.hpp"
#include "state/GameControles.hpp"

OT_COMPONENT(TouchButton)

void TouchButton::start() {
    // The regions follow the screen size of this moment only.
    const ot::Vec2 screen = engine().screenSize();
    const int w = static_cast<int>(screen.x), h = static_cast<int>(screen.y);
    const touch::Factors f = touch::factors(w, h);
    diH1 = f.h1;
    diH2 = f.h2;
    diH3 = f.h3;
    diH4 = f.h4;
    diH5 = f.h5;
    diV1 = f.v1;
    diV2 = f.v2;
    diV3 = f.v3;
    diV4 = f.v4;
    diV5 = f.v5;
    touch::layRegions(f, static_cast<float>(w), posSeta);
    // The arrows sit over their regions on this screen, the right arrow over the inner one.
    if (ot::Scene* s = object().scene()) {
        touch::placeOver(setaCima, posSeta[touch::Accelerate], *s, screen);
        touch::placeOver(setaBaixo, posSeta[touch::Brake], *s, screen);
        touch::placeOver(setaDir, posSeta[touch::RightInner], *s, screen);
        touch::placeOver(setaEsq, posSeta[touch::Left], *s, screen);
    }
}

void TouchButton::update() {
    // A paused race stands still for fingers too; the pause panel reads the pointer itself.
    if (GameControles::gamePausado) return;
    const auto& touches = input().touches();
    if (touches.empty()) return;
    touch::Arrows a;
    a.up = setaCima;
    a.down = setaBaixo;
    a.right = setaDir;
    a.left = setaEsq;
    a.upOff = setaCimaOff;
    a.downOff = setaBaixoOff;
    a.rightOff = setaDirOff;
    a.leftOff = setaEsqOff;
    a.upOn = setaCimaOn;
    a.downOn = setaBaixoOn;
    a.rightOn = setaDirOn;
    a.leftOn = setaEsqOn;
    touch::pass(touches, posSeta, a, *this);
}

void TouchButton::accelerate() {
    if (!pista) return;
    pista->Acelera();
    pista->startGame = true;
}

void TouchButton::brake() {
    if (!pista) return;
    pista->Freia();
    pista->startGame = true;
}

void TouchButton::steerRight() {
    if (car) car->Direita();
}

void TouchButton::steerLeft() {
    if (car) car->Esquerda();
}
