/*
 * Each frame the car's crash pause is compared with the last frame's, and a new crash restarts the
 * clock. That clock drives both shake and flash. Each turn is laid on the aim taken at start, so
 * turns never add up.
 */
#include "scenery/VistaBatida.hpp"

#include "cars/CarBehaviour.hpp"
#include "platform/Verbs.hpp"
#include "state/GameControles.hpp"

#include <algorithm>
#include <cmath>

OT_COMPONENT(VistaBatida)

void VistaBatida::start() {
    if (camera) rest_ = camera->localRotation();
    ot::setVisible(clarao, false);
}

void VistaBatida::update() {
    if (!car) return;
    const bool paused = car->pauseBatida;
    if (paused && (!wasPaused_ || car->timePause > lastPause_ + 1e-4f)) {
        nivel = nivelDaPausa(car->timePause);
        tempo = 0;
    }
    wasPaused_ = paused;
    lastPause_ = car->timePause;
    if (GameControles::gamePausado || nivel == 0) return;

    const int i = nivel - 1;
    const float dur = duracoes[i];
    // At level 2, 0.225 s in, k is 0.5 and the turn peaks at 0.125 degrees.
    const float k = dur > 0 && tempo < dur ? 1.0f - tempo / dur : 0.0f;  // falls from 1 to 0
    // Three unrelated sines: a rattle, not a sway. Pitch most, then yaw, a little roll.
    const float a = graus[i] * k * k;
    giro_ = {a * std::sin(tempo * 83.0f + 0.4f), a * 0.8f * std::sin(tempo * 117.0f + 1.9f),
             a * 0.5f * std::sin(tempo * 61.0f + 0.7f)};
    if (camera) camera->setLocalRotation(rest_ * ot::eulerToQuat(giro_));
    if (ot::Renderer* r = ot::rendererOf(clarao)) {
        const float f = tempoClarao > 0 ? std::max(0.0f, 1.0f - tempo / tempoClarao) : 0.0f;
        r->enabled = f > 0;
        ot::Color c = r->material.color;
        c.a = claroes[i] * f;
        r->setColor(c);
    }
    // With k at 0 this frame has already set the camera back to its rest aim.
    if (k > 0) tempo += deltaTime();
    else nivel = 0, giro_ = ot::Vec3{0};
}
