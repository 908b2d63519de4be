#include "input/TouchButton.hpp"

#include "platform/Engine.hpp"
#include "platform/Scene.hpp"
#include "state/GameControles.hpp"

OT_COMPONENT(TouchButton)

void TouchButton::start() {
    startPad(engine().screenSize(), object().scene());
}

void TouchButton::update() {
    // A resized or turned screen moves the regions and the arrows in this very frame.
    followScreen(engine().screenSize(), object().scene());
    // A paused race stands still for fingers too; the pause panel reads the pointer itself.
    if (GameControles::gamePausado) return;
    runPad(input().touches(), *this);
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
