#include "dashboard/AvisoMeta.hpp"

#include "state/GameControles.hpp"
#include "state/Recordes.hpp"

#include <algorithm>

OT_COMPONENT(AvisoMeta)

void AvisoMeta::start() {
    // A race nobody plays (the menu's demo, the autopilot) tells no one the goal, and leaves
    // the card for the player's own first race.
    const bool unattended = Recordes::corridaDemo && Recordes::corridaDemo();
    showing_ = !vista && !unattended;
    if (!unattended) vista = true;
    tempo = 0;
    if (cartao && cartao->object() && cartao->object()->renderer) cartao->object()->renderer->enabled = showing_;
}

void AvisoMeta::update() {
    if (!showing_ || !cartao || !cartao->object() || !cartao->object()->renderer) return;
    if (GameControles::gamePausado) return;
    tempo += deltaTime();
    ot::Renderer& r = *cartao->object()->renderer;
    ot::Color c = r.material.color;
    c.a = std::clamp((duracao - tempo) / std::max(0.01f, sumir), 0.0f, 1.0f);
    r.setColor(c);
    if (tempo >= duracao) {
        r.enabled = false;
        showing_ = false;
    }
}
