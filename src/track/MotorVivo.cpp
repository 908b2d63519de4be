#include "track/MotorVivo.hpp"

#include "platform/Input.hpp"
#include "state/GameControles.hpp"
#include "track/PistaLines.hpp"

#include <algorithm>
#include <cmath>

OT_COMPONENT(MotorVivo)

void MotorVivo::update() {
    ot::AudioSource* layer = object().audio.get();
    if (!layer || !pista) return;
    const ot::AudioSource* engine = pista->motor;
    const float dt = deltaTime();
    const bool running = engine && engine->isPlaying() && !pista->engineStopped && !pista->gameOver;
    // The throttle as the engine feels it: the pedal held, or the speed climbing (the touch
    // arrows press no key).
    const bool throttle = input().key(ot::Key::W) || pista->Velo > velo_ + 1e-4f;
    velo_ = pista->Velo;
    if (dt > 0) {
        carga += ((throttle ? 1.0f : 0.0f) - carga) * std::min(1.0f, dt / std::max(0.01f, subida));
        fade_ += ((running ? 1.0f : 0.0f) - fade_) * std::min(1.0f, dt / 0.08f);
        tempo_ += dt;
    }
    if (fade_ < 0.002f && !running) {
        if (layer->isPlaying()) layer->stop();
        return;
    }
    if (!layer->isPlaying()) {
        layer->loop = true;
        layer->play();
    }
    // Two slow, unrelated swings: never the same cycle twice.
    const float waver = oscilacao * (0.6f * std::sin(6.2831853f * 0.31f * tempo_) +
                                     0.4f * std::sin(6.2831853f * 0.83f * tempo_ + 1.3f));
    layer->pitch = (engine ? engine->pitch : 1.0f) * (1.0f + waver);
    layer->volume = GameControles::soundVol * fade_ * (vazio + (cheio - vazio) * carga);
}
