#include "screens/TelaPlay.hpp"

#include "input/PlayerInput.hpp"
#include "platform/Engine.hpp"
#include "screens/ScreenUtil.hpp"
#include "state/DemoState.hpp"
#include "state/GameControles.hpp"

void TelaPlay::Play() { loadScene("PlayCarComum"); }
void TelaPlay::Options() { loadScene("TelaOptions"); }
void TelaPlay::Creditos() { loadScene("TelaCreditos"); }

void TelaPlay::Exit() {
    // Never cleared: from here on the game-over screen only offers quitting.
    GameControles::sairGame = true;
    loadScene("TelaGameOver");
}

void TelaPlay::start() {
    GameControles::gamePausado = false;
    // Whatever drove the last race, the next one from here is the player's.
    DemoState::end();
    DemoState::pilotDrove = false;
}

void TelaPlay::update() {
    // Only the current language's buttons are switched on; the scene starts all of them off.
    if (GameControles::Ingles) {
        l = 0;
        screens::setActive(btPlay, true);
        screens::setActive(btExit, true);
        screens::setActive(btCredits, true);
        screens::setActive(btOptions, true);
    } else {
        l = 1;
        screens::setActive(btJogar, true);
        screens::setActive(btSair, true);
        screens::setActive(btCreditos, true);
        screens::setActive(btOpcoes, true);
    }
    screens::setTexture(fundoTela, screens::pick(txtFundo, l));
    screens::musicVolume(object(), GameControles::musicVol);

    // The attract loop: a menu left alone for a while shows a race driven by the autopilot.
    if (first_) {
        first_ = false;
        lastPointer_ = input().pointerPosition();
    }
    if (playerInput(input(), nullptr, lastPointer_)) idle_ = 0;
    else idle_ += engine().time.unscaledDeltaTime();
    if (idle_ >= DemoState::kIdleSeconds && engine().pendingScene().empty()) {
        idle_ = 0;
        DemoState::begin();
        loadScene("PlayCarComum");
    }
}

OT_COMPONENT(TelaPlay)
