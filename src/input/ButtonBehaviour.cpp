#include "input/ButtonBehaviour.hpp"

// A button without a renderer or without one of its materials keeps whatever look it has;
// one without an audio source or a clip stays silent. Neither stops the button working.
void ButtonBehaviour::look(const ot::Material* m) {
    if (rendererButton && m) rendererButton->setMaterial(m);
}

void ButtonBehaviour::playSound(ot::SoundClip* clip) {
    ot::AudioSource* a = object().audio.get();
    if (!a || !clip) return;
    a->setClip(clip);
    a->play();
}

void ButtonBehaviour::start() {
    // The first frame step puts the normal look on before anything is drawn.
    look(pressButton);
    sndDown = 0;
    sndOver = 0;
}

void ButtonBehaviour::update() {
    if (isMouseOver) {
        isMouseOver = false;
        return;
    }
    // Not hovered since the last step: back to normal, and the next hover sounds again.
    sndOver = 0;
    look(normalButton);
}

void ButtonBehaviour::OnMouseOver() {
    isMouseOver = true;
    look(overButton);
    if (sndOver == 0) {
        playSound(soundOver);
        sndOver = 1;
    }
}

void ButtonBehaviour::IsClickInDw() {
    look(pressButton);
    if (sndDown == 0) {
        playSound(soundDown);
        sndDown = 1;
    }
}

void ButtonBehaviour::OnClick() {
    sndDown = 0;
    look(normalButton);
    playSound(soundUp);
}

OT_COMPONENT(ButtonBehaviour)
