#include "cars/ImpactoBatida.hpp"

#include "platform/Verbs.hpp"
#include "cars/CarBehaviour.hpp"
#include "state/GameControles.hpp"

#include <algorithm>
#include <cmath>

OT_COMPONENT(ImpactoBatida)

void ImpactoBatida::start() { ot::setVisible(fumaca, false); }

void ImpactoBatida::update() {
    if (!car) return;
    const bool paused = car->pauseBatida;
    // A new crash: the pause begins, or a running one is started again (its time jumps up).
    // The car may already have counted one frame off it: 2 s is heavy, 1 s medium, 0.6 s light.
    if (paused && (!wasPaused_ || car->timePause > lastPause_ + 1e-4f) && car->timePause > 0.7f) {
        forca = car->timePause > 1.3f ? 1.0f : 0.55f;
        duracao = forca >= 1.0f ? 0.8f : 0.5f;
        tempo = 0;
    }
    wasPaused_ = paused;
    lastPause_ = car->timePause;
    if (GameControles::gamePausado) return;

    const bool running = duracao > 0 && tempo < duracao;
    const float k = running ? 1.0f - tempo / duracao : 0.0f;  // falls from 1 to 0
    if (camera) {
        // Two unrelated sines: a rattle, not a sway; it dies out with the square of k.
        // Added on top of wherever the camera's place is now, so a layout that moves the
        // camera keeps its say.
        const float a = tremor * forca * k * k;
        const ot::Vec3 shake{a * std::sin(tempo * 97.0f), a * 0.7f * std::sin(tempo * 131.0f + 1.3f), 0};
        camera->setLocalPosition(camera->localPosition() - shake_ + shake);
        shake_ = shake;
    }
    if (ot::Renderer* smoke = ot::rendererOf(fumaca)) {
        ot::Renderer& r = *smoke;
        r.enabled = running;
        if (running && car->car) {
            const ot::Vec3 p = car->car->node.position();
            const float grow = 0.5f + (1.4f + 1.6f * (1.0f - k)) * forca;
            fumaca->setPosition({p.x, p.y + 0.35f + 0.25f * (1.0f - k), p.z + 0.55f});
            fumaca->setScale({grow, grow, 1});
            ot::Color c = r.material.color;
            c.a = std::min(1.0f, 1.4f * k);
            r.setColor(c);
        }
    }
    if (running) tempo += deltaTime();
    else duracao = 0;
}
