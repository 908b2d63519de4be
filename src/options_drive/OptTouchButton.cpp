#include "options_drive/OptTouchButton.hpp"

#include "options_drive/OptCarBehaviour.hpp"
#include "options_drive/OptPistaLines.hpp"
#include "platform/Engine.hpp"
#include "platform/Scene.hpp"
#include "state/TiltSetting.hpp"

void OptTouchButton::start() {
    startPad(engine().screenSize(), object().scene(), engine().gui.safeArea());
    claimRegions(engine().input);
}

void OptTouchButton::update() {
    // A resized or turned screen moves the regions and the arrows in this very frame.
    followScreen(engine().screenSize(), object().scene(), engine().gui.safeArea());
    // Nothing on the options screen pauses the test drive: no pause flag is consulted.
    // Over the settings panel and the menu buttons, only a finger that began on an arrow drives.
    touchSteered_ = false;
    runPad(input().touches(), *this, true);
    steerByTilt();
    claimRegions(engine().input);  // where they are now, for the fingers of the next frame
}

void OptTouchButton::accelerate() {
    if (pista) pista->Acelera();
}

void OptTouchButton::brake() {
    if (pista) pista->Freia();
}

void OptTouchButton::steerRight() {
    touchSteered_ = true;
    if (car) car->Direita();
}

void OptTouchButton::steerLeft() {
    touchSteered_ = true;
    if (car) car->Esquerda();
}

// The test drive tries tilt steering out: the phone as it is held when the setting comes
// on (or the screen opens with it on) steers straight.
void OptTouchButton::steerByTilt() {
    const ot::Input& in = input();
    if (!TiltSetting::on || !in.hasTilt()) {
        tilt_ = {};
        return;
    }
    if (!tilt_.calibrated()) tilt_.calibrate(in.tilt());
    const int step = tilt_.frame(in.tilt());
    if (touchSteered_ || in.key(ot::Key::A) || in.key(ot::Key::D) || !car) return;
    if (step > 0) car->Direita();
    if (step < 0) car->Esquerda();
}

OT_COMPONENT(OptTouchButton)
