#include "screens/TelaPlay.hpp"

#include "input/PlayerInput.hpp"
#include "platform/GuiFit.hpp"
#include "platform/Gui.hpp"
#include "platform/Engine.hpp"
#include "screens/ScreenUtil.hpp"
#include "state/DemoState.hpp"
#include "state/GameControles.hpp"

#include <algorithm>

void TelaPlay::Play() { loadScene("PlayCarComum"); }
void TelaPlay::Options() { loadScene("TelaOptions"); }
void TelaPlay::Creditos() { loadScene("TelaCreditos"); }
// The day's race starts from its board, where the player sees what to beat.
void TelaPlay::Daily() { loadScene("TelaBoard"); }

void TelaPlay::Exit() {
    // A page cannot end the program: there is nothing to leave for.
    if (!engine().canQuit) return;
    // EXIT asks first: a tap that slipped does not end the game.
    asking_ = true;
    switchButtons(false);
    gui().holdTaps();
    gui().setFocus(-1);
}

void TelaPlay::leave() {
    // Never cleared: from here on the game-over screen only offers quitting.
    GameControles::sairGame = true;
    loadScene("TelaGameOver");
}

// The buttons of the current language; while EXIT asks, none (the question takes the taps).
void TelaPlay::switchButtons(bool on) {
    const bool en = GameControles::Ingles;
    // The browser shows no EXIT.
    const bool exit = on && engine().canQuit;
    if (en) {
        screens::setActive(btPlay, on);
        screens::setActive(btExit, exit);
        screens::setActive(btCredits, on);
        screens::setActive(btOptions, on);
        screens::setActive(btDaily, on);
    } else {
        screens::setActive(btJogar, on);
        screens::setActive(btSair, exit);
        screens::setActive(btCreditos, on);
        screens::setActive(btOpcoes, on);
        screens::setActive(btDiaria, on);
    }
}

void TelaPlay::onGui() {
    if (!asking_) return;
    ot::Gui& g = gui();
    const float W = static_cast<float>(g.screenWidth()), H = static_cast<float>(g.screenHeight());
    g.shade({0, 0, W, H}, 0.95f);
    // The question over its two answers in the middle of the screen, CANCEL first (it has
    // the keys' focus), QUIT right of it: neither where EXIT was.
    const float finger = g.fingerPx();
    const float bw = std::max(W * 0.24f, finger * 2.5f), bh = std::max(H * 0.13f, finger);
    const float gap = std::max(W * 0.04f, g.mm(4));
    using K = ot::FitItem;
    ot::FitItem f[3] = {
        {K::Label, {W * 0.5f - W * 0.3f, H * 0.5f - bh - H * 0.16f, W * 0.6f, H * 0.13f}, ot::pick(labSair, l)},
        {K::Button, {W * 0.5f - gap * 0.5f - bw, H * 0.5f, bw, bh}, ot::pick(btnSairNao, l)},
        {K::Button, {W * 0.5f + gap * 0.5f, H * 0.5f, bw, bh}, ot::pick(btnSairSim, l)},
    };
    ot::fitToDensity(g, f, 3);
    ot::GuiNav nav;
    const ot::Input& in = input();
    nav.prev = in.keyDown(ot::Key::Left) || in.keyDown(ot::Key::Up) || in.physicalDown(ot::Key::PadLeft);
    nav.next = in.keyDown(ot::Key::Right) || in.keyDown(ot::Key::Down) || in.physicalDown(ot::Key::PadRight);
    nav.activate = in.keyDown(ot::Key::Return) || in.physicalDown(ot::Key::PadA);
    if (g.focus() < 0) g.setFocus(0);
    g.navigate(nav, 0);
    g.label(f[0].rect, f[0].picture, true);
    const bool cancel = g.button(f[1].rect, f[1].picture);
    const bool quitNow = g.button(f[2].rect, f[2].picture);
    if (quitNow) {
        asking_ = false;
        leave();
    } else if (cancel || back_.pressed(in)) {
        asking_ = false;
        g.setFocus(-1);
        // The menu's buttons come back under a finger that may still be moving.
        g.holdTaps();
    }
}

void TelaPlay::start() {
    GameControles::gamePausado = false;
    // Whatever drove the last race, the next one from here is the player's.
    DemoState::end();
    DemoState::pilotDrove = false;
}

void TelaPlay::update() {
    // Only the current language's buttons are switched on; the scene starts all of them off.
    l = GameControles::Ingles ? 0 : 1;
    switchButtons(!asking_);
    screens::setTexture(fundoTela, screens::pick(txtFundo, l));
    screens::musicVolume(object(), GameControles::musicVol);

    // The attract loop: a menu left alone for a while shows a race driven by the autopilot.
    if (first_) {
        first_ = false;
        lastPointer_ = input().pointerPosition();
    }
    if (playerInput(input(), nullptr, lastPointer_) || asking_) idle_ = 0;
    else idle_ += engine().time.unscaledDeltaTime();
    if (idle_ >= DemoState::kIdleSeconds && engine().pendingScene().empty()) {
        idle_ = 0;
        DemoState::begin();
        loadScene("PlayCarComum");
    }
}

OT_COMPONENT(TelaPlay)
