/*
 * Runs two separate timers during phase 3, each copying its own template when it runs out.
 */
#include "scenery/CoisasNaPistaControl.hpp"

#include "scenery/CoisasNoCenario.hpp"
#include "track/PistaLines.hpp"

OT_COMPONENT(CoisasNaPistaControl)

void CoisasNaPistaControl::update() {
    if (!pista || pista->cenario != 3) return;  // the timers wait for the next snowy stretch
    timeInstBoneco = timeInstBoneco + deltaTime();
    timeInstIglu = timeInstIglu + deltaTime();
    if (timeInstBoneco >= 9) {
        InstanciaCoisa(prefBoneco, kSpawnBar);
        // Starting again from 0 drops any overshoot, so the next wait is a full 9 s.
        timeInstBoneco = 0;
    }
    if (timeInstIglu >= 16) {
        InstanciaCoisa(prefIglu, kSpawnBar);
        timeInstIglu = 0;
    }
}

void CoisasNaPistaControl::InstanciaCoisa(ot::SceneObject* molde, int local) {
    if (!molde) return;
    ot::SceneObject* copia = instantiate(molde);
    if (!copia) return;
    if (auto* c = copia->get<CoisasNoCenario>()) {
        // The copy reads the track through this pointer and does not move without it.
        c->coisasC = this;
        c->n = local;
    }
}
