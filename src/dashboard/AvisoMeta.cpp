#include "dashboard/AvisoMeta.hpp"

#include "platform/Globals.hpp"
#include "state/GameControles.hpp"

#include <algorithm>

OT_COMPONENT(AvisoMeta)

// A new game shows the goal card again.
static ot::ResetRegistrar resetVista([] { AvisoMeta::vista = false; });

void AvisoMeta::start() {
    showing_ = !vista;
    vista = true;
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
