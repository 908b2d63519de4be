#include "screens/TelaOptions.hpp"

#include "state/GameControles.hpp"
#include "state/Guardados.hpp"

void TelaOptions::KmPorHora() {
    Kmh = true;
    Mph = false;
}

void TelaOptions::MilhasPorHora() {
    Kmh = false;
    Mph = true;
}

void TelaOptions::Back() {
    // Leaving the screen keeps what was set on it.
    guardados::saveSettings(engine());
    loadScene("TelaPlay");
}

void TelaOptions::update() {
    if (Kmh) {
        if (KmhSelect) KmhSelect->setTexture(Select);
        if (MphSelect) MphSelect->setTexture(noSelect);
    } else {
        if (MphSelect) MphSelect->setTexture(Select);
        if (KmhSelect) KmhSelect->setTexture(noSelect);
    }
    if (object().audio) object().audio->volume = GameControles::musicVol;
}

OT_COMPONENT(TelaOptions)
