#include "screens/TelaGameOver.hpp"

#include "screens/ScreenUtil.hpp"
#include "state/GameControles.hpp"

void TelaGameOver::Menu() { loadScene("TelaPlay"); }

// The next race straight away, without the trip through the menu.
void TelaGameOver::PlayAgain() {
    if (!GameControles::sairGame) loadScene("PlayCarComum");
}

// Ends the application: the window closes its audio and window, the headless run stops.
void TelaGameOver::Exit() { quit(); }

void TelaGameOver::start() {
    cars = GameControles::cars;
    pontos = GameControles::pontos;
    strPts = GameControles::strPts;
    fase = GameControles::fase;
    kmh = GameControles::maxKmh;

    // Only the current language's pair is switched; the scene holds the other pair off.
    if (GameControles::Ingles) {
        if (!GameControles::sairGame) {
            l = 0;
            screens::setActive(btMain, true);
            screens::setActive(btExit, false);
        } else {
            l = 2;
            screens::setActive(btExit, true);
            screens::setActive(btMain, false);
        }
    } else {
        if (!GameControles::sairGame) {
            l = 1;
            screens::setActive(btMenu, true);
            screens::setActive(btSair, false);
        } else {
            l = 3;
            screens::setActive(btSair, true);
            screens::setActive(btMenu, false);
        }
    }
    // Another race is offered after a race only, in the player's language.
    screens::setActive(btAgain, l == 0);
    screens::setActive(btDeNovo, l == 1);
    screens::setTexture(fundoTela, screens::pick(txtFundo, l));
    screens::setTexture(maxVelo, screens::pick(txtMaxVelo, l));
}

void TelaGameOver::update() {
    // Back to the menu, where the screen offers it; the leaving variant only quits.
    if (back_.pressed(input()) && !GameControles::sairGame) {
        Menu();
        return;
    }
    screens::musicVolume(object(), GameControles::musicVol);
}

OT_COMPONENT(TelaGameOver)
