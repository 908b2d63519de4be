#include "scenery/SonsemOutros.hpp"

#include "cars/CarBehaviour.hpp"
#include "state/GameControles.hpp"
#include "track/PistaLines.hpp"

OT_COMPONENT(SonsemOutros)

void SonsemOutros::start() {
    if (object().audio) object().audio->play();
}

ot::SoundClip* SonsemOutros::musicOfDay(int d) const {
    if (d < 1 || d > 21) return nullptr;
    ot::SoundClip* const pieces[7] = {Music1, Music2, Music3, Music4, Music5, Music6, Music7};
    return pieces[(d - 1) % 7];
}

void SonsemOutros::update() {
    ot::AudioSource* a = object().audio.get();
    if (!a) return;
    if (car) {
        // Day 22 and beyond (and the wrapped day 0) keep the piece that plays.
        const int d = car->nFase;
        if (d >= 1 && d <= 21) a->setClip(musicOfDay(d));
    }
    a->playOnStart = true;
    if (pista && pista->gameOver) {
        a->stop();
    } else if (!a->isPlaying()) {
        // A piece that has ended starts again from its beginning (the scene loops it, so this
        // only restarts it after a stop).
        a->play();
    }
    a->volume = GameControles::musicVol;
}
