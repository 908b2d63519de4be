#include "cars/TouchButton.hpp"

#include "cars/CarBehaviour.hpp"
#include "platform/Engine.hpp"
#include "platform/Scene.hpp"
#include "state/GameControles.hpp"
#include "track/PistaLines.hpp"

OT_COMPONENT(TouchButton)

void TouchButton::start() {
    startPad(engine().screenSize(), object().scene(), engine().gui.safeArea());
    claimRegions(engine().input);
}

void TouchButton::update() {
    // A resized or turned screen moves the regions and the arrows in this very frame.
    followScreen(engine().screenSize(), object().scene(), engine().gui.safeArea());
    // A paused race stands still for fingers too; the pause panel reads the pointer itself.
    if (GameControles::gamePausado) return;
    // A running race has nothing else a finger could mean: every touch in a region drives.
    runPad(input().touches(), *this, false);
}

void TouchButton::onGui() {
    // Once every frame step has run (a pause may have begun in one): while paused, a new
    // finger on the regions is the pause panel's pointer.
    if (GameControles::gamePausado) engine().input.clearTouchRegions();
    else claimRegions(engine().input);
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
