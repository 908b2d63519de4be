#include "cars/TouchButton.hpp"

#include "cars/CarBehaviour.hpp"
#include "dashboard/PainelPontos.hpp"
#include "platform/Engine.hpp"
#include "platform/Scene.hpp"
#include "state/DemoState.hpp"
#include "state/GameControles.hpp"
#include "state/TiltSetting.hpp"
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
    touchSteered_ = false;
    runPad(input().touches(), *this, false);
    steerByTilt();
}

// The phone held as the race begins steers straight; leaning it steers as the arrows do,
// and a steering arrow or key held says more than a lean. Like the keys, a lean steers
// nothing while the car reels from a crash or the day's flags wave.
void TouchButton::steerByTilt() {
    const ot::Input& in = input();
    if (!TiltSetting::on || !in.hasTilt() || DemoState::running || !car || !pista) return;
    if (!tilt_.calibrated()) {
        if (!pista->startGame) return;
        tilt_.calibrate(in.tilt());
    }
    const int step = tilt_.frame(in.tilt());
    if (touchSteered_ || in.key(ot::Key::A) || in.key(ot::Key::D)) return;
    if (car->pauseBatida || (car->painel && car->painel->pauseBand)) return;
    if (step > 0) car->Direita();
    if (step < 0) car->Esquerda();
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
    touchSteered_ = true;
    if (car) car->Direita();
}

void TouchButton::steerLeft() {
    touchSteered_ = true;
    if (car) car->Esquerda();
}
