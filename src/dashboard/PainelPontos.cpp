#include "dashboard/PainelPontos.hpp"

#include "cars/CarBehaviour.hpp"
#include "dashboard/DigitDisplay.hpp"
#include "platform/Input.hpp"
#include "platform/Verbs.hpp"
#include "screens/TelaOptions.hpp"
#include "state/GameControles.hpp"
#include "state/Recordes.hpp"
#include "track/PistaLines.hpp"

#include <string_view>

OT_COMPONENT(PainelPontos)

namespace {

const ot::Color kStripColour{1, 0.8f, 0.2f, 1};
const ot::Color kGreen{0, 1, 0, 1};
const ot::Color kBlack{0, 0, 0, 1};

// World height at which a rolling wheel has turned one digit, and where it comes back.
constexpr float kRollDone = -0.52f;
constexpr float kWheelY = -0.315f;
constexpr float kWheelZ = -7.05f;
// Sideways place of each wheel relative to the camera rig, units first.
constexpr float kWheelOffset[5] = {0.75f, 0.44f, 0.15f, -0.142f, -0.4f};

template <class T> T* at(const std::vector<T*>& list, int i) { return ot::pick(list, i); }
using ot::setColour;

// Decimal text of v into the string without leaving its small-string buffer.
void setText(std::string& s, int v) {
    char buf[digits::kIntText];
    const int len = digits::formatInt(v, buf);
    s.assign(buf, static_cast<size_t>(len));
}

}  // namespace

void PainelPontos::update() {
    // The warning beep and the flag call are sounds like any other: the sound volume rules them.
    if (object().audio) object().audio->volume = GameControles::soundVol;
    if (GameControles::gamePausado) return;
    // A scene without its track or car is a configuration fault: show nothing.
    if (!pista || !car) return;

    if (input().key(ot::Key::W) || input().key(ot::Key::S)) pista->startGame = true;

    if (!pauseBand) display();
    else if (!pista->gameOver) flagPause();

    if (car->nCars == 0) Bandeiradas();
    publish();
}

void PainelPontos::display() {
    setText(numCars, car->nCars);
    setText(numFase, car->nFase);

    // Speed in the selected unit, ties to even, in single precision.
    const bool kmh = TelaOptions::Kmh;
    const int shown = digits::shownSpeed(pista->Velo, kmh);
    setText(numKmh, shown);
    valKmMp = kmh ? 3.65f : 7.65f;
    Kmh = shown;
    digits::setTexture(simbKm, kmh ? txtKmh : txtMph);
    pos = digits::writeSpeed(Kmh, numKmh, digKmh, nPre);

    if (car->nCars != 0) {
        if (car->nCars > 999) {
            car->nCars = 999;
            numCars.assign("999");
        }
        pos = digits::writeText(numCars, digCars, nLar);
        if (car->nCars < 100) {
            digits::setTexture(at(digCars, 2), at(nLar, 0));
            if (car->nCars < 10) digits::setTexture(at(digCars, 1), at(nLar, 0));
        }
        digits::setTexture(Simbolo, car->nFase < 6 ? txtCar : txtTrofeu);
        // A new day shows the symbol again after a warning blink left it hidden.
        if (pista->cenario == 1) digits::setVisible(Simbolo, true);
    }

    if (car->nFase > 99) {
        car->nFase = 0;
        digits::setVisible(faixaPink, true);
    }

    // Day digits: one pass per character of the day's text as it was before any wrap.
    const size_t n = numFase.size();
    for (size_t i = 0; i < n; ++i) {
        pos = digits::digitOf(numFase[i]);
        const bool carsLeft = car->nCars != 0;
        setColour(faixaFases, carsLeft ? kStripColour : kGreen);
        const std::vector<ot::Texture*>& S = carsLeft ? nLar : nVer;
        if (car->nFase < 10) {
            digits::setTexture(at(digFases, 1), at(S, car->nFase));
        } else {
            digits::setVisible(faixaPink, false);
            digits::setTexture(at(digFases, static_cast<int>(n - 1 - i)), at(S, pos));
        }
    }

    if (car->nCars != 0) {
        setColour(faixaCars, kStripColour);
    } else {
        digits::setVisible(Simbolo, true);
        setColour(faixaCars, kBlack);
        if (bandOk) pauseBand = true;  // the day's quota is met: the flag pause begins
    }

    digits::setTexture(digMarcha, at(nPre, pista->marcha));

    if ((pista->cenario == 15 || pista->cenario == 16) && car->nCars > 0) blink();

    if (pista->Velo > 0) odometer();
}

void PainelPontos::flagPause() {
    // Exactly 2 only in the first frame of the pause, so the fanfare starts once.
    if (timePause >= 2) playClip(bandeirada);
    timePause -= deltaTime();
    if (timePause < 0) {
        bandOk = false;
        pauseBand = false;
        timePause = 0;
        GameControles::numBand += 1;
    }
    Bandeiradas();
    GameControles::fase = car->nFase;
}

void PainelPontos::blink() {
    timeSimbol -= deltaTime();
    if (timeSimbol <= 0.5f) digits::setVisible(Simbolo, false);
    if (timeSimbol >= 0.5f) digits::setVisible(Simbolo, true);
    if (timeSimbol <= 0) {
        playClip(beep);
        timeSimbol = 1;
    }
}

bool PainelPontos::rollWheel(int index) {
    ot::Node* w = at(digKms, index);
    if (!w) return false;
    // Per frame, not scaled by the frame time; the wheel's own z points down.
    w->translate({0, 0, pista->Velo / valKmMp});
    return w->position().y <= kRollDone;
}

void PainelPontos::replaceWheel(int index, ot::Texture* look) {
    ot::Node* w = at(digKms, index);
    if (!w) return;
    digits::setTexture(w, look);
    const float x = camMan ? camMan->position().x : 0.0f;
    w->setPosition({x + kWheelOffset[index], kWheelY, kWheelZ});
}

void PainelPontos::odometer() {
    // Units first, so a wheel started by a carry this frame already moves this frame.
    if (rollWheel(0)) {
        dK1 += 1;
        if (dK1 == 10) {
            dK1 = 0;
            dK2 += 1;
            ativaDK2 = true;
        }
        replaceWheel(0, at(nDPre, dK1));
    }
    if (ativaDK2 && rollWheel(1)) {
        if (dK2 == 10) {
            dK2 = 0;
            ativaDK3 = true;
        }
        ativaDK2 = false;
        replaceWheel(1, at(nDLar, dK2));
    }
    if (ativaDK3 && rollWheel(2)) {
        dK3 += 1;
        if (dK3 == 10) {
            dK3 = 0;
            ativaDK4 = true;
        }
        ativaDK3 = false;
        replaceWheel(2, at(nDLar, dK3));
    }
    if (ativaDK4 && rollWheel(3)) {
        dK4 += 1;
        if (dK4 == 10) {
            dK4 = 0;
            ativaDK5 = true;
        }
        ativaDK4 = false;
        replaceWheel(3, at(nDLar, dK4));
    }
    if (ativaDK5 && rollWheel(4)) {
        dK5 = dK5 == 9 ? 0 : dK5 + 1;
        ativaDK5 = false;
        replaceWheel(4, at(nDLar, dK5));
    }
}

void PainelPontos::Bandeiradas() {
    timeBand -= deltaTime();
    if (timeBand <= 0) {
        timeBand = 1.2f;
        showFlag(txtBDir);
    } else if (timeBand >= 0.6f) {
        showFlag(txtBDir);
    }
    if (timeBand <= 0.6f) showFlag(txtBEsq);
}

void PainelPontos::showFlag(ot::Texture* frame) {
    digits::setTexture(Simbolo, frame);
    for (int i = 0; i < 3; ++i) digits::setTexture(at(digCars, i), frame);
}

void PainelPontos::playClip(ot::SoundClip* clip) {
    ot::AudioSource* a = object().audio.get();
    if (!a || !clip) return;
    a->setClip(clip);
    a->play();
}

int PainelPontos::distance() const {
    // A carry counts from the moment the wheel below hands it on, not only once the upper
    // wheel has finished rolling: otherwise a race ending mid-roll loses 100, 1000 or 10000.
    const int d = dK1 + 10 * dK2 + 100 * (dK3 + (ativaDK3 ? 1 : 0)) + 1000 * (dK4 + (ativaDK4 ? 1 : 0)) +
                  10000 * (dK5 + (ativaDK5 ? 1 : 0));
    return d % 100000;
}

void PainelPontos::publish() {
    GameControles::cars = car->nCars;
    GameControles::fase = car->nFase;
    GameControles::pontos = distance();
    // Five characters, ten-thousands first, like the wheels.
    char buf[5];
    int v = GameControles::pontos;
    for (int i = 4; i >= 0; --i) {
        buf[i] = static_cast<char>('0' + v % 10);
        v /= 10;
    }
    GameControles::strPts.assign(buf, 5);
    if (GameControles::maxKmh < Kmh) {
        GameControles::maxKmh = Kmh;
        Recordes::maxKmhEmKmh = TelaOptions::Kmh;  // the top-speed record keeps its unit
    }
}
