/*
 * Drives the credits screen frame by frame. start() takes the strips' heights from the scene into
 * posY1 to posY3; from then on update() advances those counters and writes them to the nodes.
 * posY3 alone times the loop, restarting all three.
 */
#include "screens/TelaCreditos.hpp"

#include "platform/Services.hpp"
#include "screens/ScreenUtil.hpp"
#include "state/GameControles.hpp"

namespace {
float worldY(const ot::Node* n) { return n ? n->position().y : 0.0f; }
void spin(ot::Node* n) {
    if (n) n->rotate({0, -13.2f, 0});
}
}  // namespace

void TelaCreditos::Back() { loadScene("TelaPlay"); }

void TelaCreditos::start() {
    posY1 = worldY(dizeres);
    posY2 = worldY(dizerUP);
    posY3 = worldY(dizerBot);
    screens::setTexture(dizerUP, screens::pick(dizerUp, random().range(0, 8)));
    screens::setTexture(dizerBot, screens::pick(dizerBt, 0));
}

void TelaCreditos::update() {
    if (back_.pressed(input())) {
        Back();
        return;
    }
    const float h = posY3;
    // Repeats on each frame of the window, so posY1 and posY2 climb freely only once posY3 has
    // passed 2.
    if (h >= 0 && h <= 2) {
        posY1 = -36;
        posY2 = -12.5f;
    }
    // From -58.5 back to 3.5 is 62 units, about 4,130 frames at 0.015 each.
    if (h >= 3.5f) {
        posY3 = -58.5f;
        // Entry 7 of the top pictures only ever shows on start.
        screens::setTexture(dizerUP, screens::pick(dizerUp, random().range(0, 7)));
        x = x >= 3 ? 0 : x + 1;
        screens::setTexture(dizerBot, screens::pick(dizerBt, x));
    }
    posY1 += 0.015f;
    posY2 += 0.015f;
    posY3 += 0.015f;

    // All strips take x and z from dizeres; without it none moves, though the counters run on.
    if (dizeres) {
        const ot::Vec3 p = dizeres->position();
        dizeres->setPosition({p.x, posY1, p.z});
        if (dizerUP) dizerUP->setPosition({p.x, posY2, p.z});
        if (dizerBot) dizerBot->setPosition({p.x, posY3, p.z});
    }

    spin(rodasF);
    spin(rodasTD);
    spin(rodasTE);

    if (car) {
        // Between -8.8 and -7.9 carVai keeps its value, so the car crosses the whole span before
        // turning.
        if (car->position().x < -8.8f) carVai = true;
        if (car->position().x > -7.9f) carVai = false;
        car->translate({carVai ? 0.01f : -0.01f, 0, 0});
    }

    // Last frame's language: the first frame always shows the English pictures.
    screens::setTexture(fundoTela, screens::pick(txtFundo, l));
    screens::setTexture(dizeres, screens::pick(txtDizeres, l));

    if (GameControles::Ingles) {
        l = 0;
        screens::setActive(btBack, true);
        screens::setActive(btVoltar, false);
    } else {
        l = 1;
        screens::setActive(btBack, false);
        screens::setActive(btVoltar, true);
    }
    screens::musicVolume(object(), GameControles::musicVol);
}

OT_COMPONENT(TelaCreditos)
