#include "screens/TelaIntro.hpp"

namespace {
// A node the scene left out is read as standing at the origin and never moves.
ot::Vec3 at(const ot::Node* n) { return n ? n->position() : ot::Vec3(0); }
void spin(ot::Node* n) {
    if (n) n->rotate({0, -13.2f, 0});
}
void move(ot::Node* n, ot::Vec3 v) {
    if (n) n->translate(v);
}
}  // namespace

void TelaIntro::playClip(ot::SoundClip* clip) {
    ot::AudioSource* a = object().audio.get();
    if (!a || !clip) return;
    a->setClip(clip);
    a->play();
}

void TelaIntro::start() {
    chegou = false;
    acionaTime = false;
}

void TelaIntro::update() {
    spin(rodasF);
    spin(rodasTD);
    spin(rodasTE);

    const float carZ = at(car).z;
    if (car && carZ > 0 && carZ < 3) playClip(vuum);
    // Checked after the car's pass, so the arrival wins when both hold.
    if (TRAVOK && at(TRAVOK).z <= 4.5f && !chegou) playClip(buum);

    if (fumacera && at(fumacera).y <= -7.2f) move(fumacera, {0, 0, 0.07f});

    if (camer && at(camer).y >= 1) move(camer, {0, -3.2f, 0});

    // The camera height is read again: the drop of this very frame counts.
    if (camer && at(camer).y <= 1 && TRAVOK && at(TRAVOK).z >= 1.5f && !chegou) {
        move(car, {0, -0.16f, 1.6f});
        move(TRAVOK, {0, 4.1f, 0});
        if (at(TRAVOK).z <= 1.5f) chegou = true;
    }

    if (chegou && at(TRAVOK).z <= 6.5f) move(TRAVOK, {0, -0.17f, 0});

    // Once started, the countdown runs on wherever the logo goes.
    if (TRAVOK && at(TRAVOK).z <= 6.2f) {
        acionaTime = true;
        timeSair -= deltaTime();
    } else if (acionaTime) {
        timeSair -= deltaTime();
    }

    if (timeSair <= 0) {
        loadScene("TelaPlay");
        timeSair = kTimeSair;
    }
}

OT_COMPONENT(TelaIntro)
