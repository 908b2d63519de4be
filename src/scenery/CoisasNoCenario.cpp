/*
 * Each frame places the piece on its bar, scales it by depth, reveals it if still hidden, then
 * steps its index. Placing comes before the reveal, so it first appears on the strip.
 */
#include "scenery/CoisasNoCenario.hpp"

#include "scenery/BarStepping.hpp"
#include "scenery/CoisasNaPistaControl.hpp"
#include "track/PistaLines.hpp"

OT_COMPONENT(CoisasNoCenario)

float CoisasNoCenario::scaleForDepth(float z, float keep) {
    // Each test that holds overrides the one before, so the nearest band wins; there is
    // no step at 4 or 2.
    float s = keep;
    // For example, z = 0.5 passes the first four tests and ends at 0.08.
    if (z < 6) s = 0.03f;
    if (z < 5) s = 0.05f;
    if (z < 3) s = 0.06f;
    if (z < 1) s = 0.08f;
    if (z < -1) s = 0.1f;
    if (z < -3) s = 0.12f;
    return s;
}

void CoisasNoCenario::tamCoisa(float xT, float yT, float zT) {
    if (coisa) coisa->setScale({xT, yT, zT});
}

void CoisasNoCenario::update() {
    if (!coisasC || !coisasC->pista) return;
    PistaLines& pista = *coisasC->pista;
    if (ot::Node* bar = scenery::barAt(pista.line, n)) node().setPosition(scenery::besideBar(*bar, pos, altura));
    if (coisa) {
        const float z = coisa->position().z;
        if (z < 6) {
            const float s = scaleForDepth(z, 0);
            tamCoisa(s, s, s);
        }
    }
    if (!shown_) {
        shown_ = true;
        for (auto& part : object().children) part->setActive(true);
    }
    vel = pista.Velo;
    n = scenery::stepBar(n, vel);
    // At speed 0.05 bar 1 steps to 0 and the piece is destroyed; at 0.1 it wraps to 79 and lives
    // on.
    if (n <= 0) destroy(&object());
}
