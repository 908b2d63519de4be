#include "options_drive/OptTouchButton.hpp"

#include "options_drive/OptCarBehaviour.hpp"
#include "options_drive/OptPistaLines.hpp"
#include "platform/Engine.hpp"
#include "platform/Scene.hpp"

void OptTouchButton::start() {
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

void OptTouchButton::update() {
    // Nothing on the options screen pauses the test drive: no pause flag is consulted.
    const auto& touches = input().touches();
    if (touches.empty()) return;
    arrows.up = setaCima;
    arrows.down = setaBaixo;
    arrows.right = setaDir;
    arrows.left = setaEsq;
    arrows.upOff = setaCimaOff;
    arrows.downOff = setaBaixoOff;
    arrows.rightOff = setaDirOff;
    arrows.leftOff = setaEsqOff;
    arrows.upOn = setaCimaOn;
    arrows.downOn = setaBaixoOn;
    arrows.rightOn = setaDirOn;
    arrows.leftOn = setaEsqOn;
    touch::pass(touches, posSeta, arrows, *this);
}

void OptTouchButton::accelerate() {
    if (pista) pista->Acelera();
}

void OptTouchButton::brake() {
    if (pista) pista->Freia();
}

void OptTouchButton::steerRight() {
    if (car) car->Direita();
}

void OptTouchButton::steerLeft() {
    if (car) car->Esquerda();
}

OT_COMPONENT(OptTouchButton)
