#include "options_drive/OptTouchButton.hpp"

#include "options_drive/OptCarBehaviour.hpp"
#include "options_drive/OptPistaLines.hpp"
#include "platform/Engine.hpp"
#include "platform/Scene.hpp"

void OptTouchButton::start() {
    startPad(engine().screenSize(), object().scene(), engine().gui.safeArea());
    claimRegions(engine().input);
}

void OptTouchButton::update() {
    // A resized or turned screen moves the regions and the arrows in this very frame.
    followScreen(engine().screenSize(), object().scene(), engine().gui.safeArea());
    // Nothing on the options screen pauses the test drive: no pause flag is consulted.
    // Over the settings panel and the menu buttons, only a finger that began on an arrow drives.
    runPad(input().touches(), *this, true);
    claimRegions(engine().input);  // where they are now, for the fingers of the next frame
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
