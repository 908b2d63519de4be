#include "dashboard/AvisoMeta.hpp"

#include "platform/Verbs.hpp"
#include "platform/Globals.hpp"
#include "state/GameControles.hpp"
#include "state/Recordes.hpp"

#include <algorithm>

OT_COMPONENT(AvisoMeta)

// A new game shows the goal card again.
static ot::ResetRegistrar resetVista([] { AvisoMeta::vista = false; });

void AvisoMeta::start() {
    // A race nobody plays (the menu's demo, the autopilot) tells no one the goal, and leaves
    // the card for the player's own first race.
    const bool unattended = Recordes::corridaDemo && Recordes::corridaDemo();
    showing_ = !vista && !unattended;
    if (!unattended) vista = true;
    tempo = 0;
    ot::setVisible(cartao, showing_);
}

void AvisoMeta::update() {
    ot::Renderer* card = ot::rendererOf(cartao);
    if (!showing_ || !card) return;
    ot::Renderer& r = *card;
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
