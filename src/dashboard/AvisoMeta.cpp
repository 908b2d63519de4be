#include "dashboard/AvisoMeta.hpp"

#include "state/GameControles.hpp"

#include <algorithm>

OT_COMPONENT(AvisoMeta)

void AvisoMeta::start() {
    showing_ = !vista;
    vista = true;
    tempo = 0;
    if (cartao && cartao->object() && cartao->object()->renderer) cartao->object()->renderer->enabled = showing_;
}

void AvisoMeta::update() {
    if (!showing_ || !cartao || !cartao->object() || !cartao->object()->renderer) return;
    ot::Renderer& r = *cartao->object()->renderer;
    // Hidden under the pause panel; its time waits and it comes back on resuming.
    r.enabled = !GameControles::gamePausado;
    if (GameControles::gamePausado) return;
    tempo += deltaTime();
    ot::Color c = r.material.color;
    c.a = std::clamp((duracao - tempo) / std::max(0.01f, sumir), 0.0f, 1.0f);
    r.setColor(c);
    if (tempo >= duracao) {
        r.enabled = false;
        showing_ = false;
    }
}
