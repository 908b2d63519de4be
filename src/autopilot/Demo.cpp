#include "autopilot/Demo.hpp"

#include "platform/Verbs.hpp"
#include "platform/Engine.hpp"
#include "state/GameControles.hpp"
#include "track/PistaLines.hpp"

OT_COMPONENT(DemoRace)

void DemoRace::start() {
    ot::setVisible(sinal, DemoState::running);
}

void DemoRace::update() {
    ot::Renderer* sign = ot::rendererOf(sinal);
    if (!DemoState::running) {
        if (sign) sign->enabled = false;
        return;
    }
    if (sign) {
        const size_t l = GameControles::Ingles ? 0 : 1;
        if (l < txtSinal.size() && txtSinal[l]) sign->setTexture(txtSinal[l]);
        sign->enabled = true;
    }
    if (first_) {
        first_ = false;
        lastPointer_ = input().pointerPosition();
    }
    time_ += deltaTime();
    const bool player = playerInput(input(), pilot_.keysHeld(), lastPointer_);
    const bool over = time_ >= DemoState::kDemoSeconds || (pista && pista->gameOver);
    if (player || over) {
        // Back to the menu; the player's own keys stay as they are, the pilot's are let go.
        pilot_.release(engine().input);
        DemoState::end();
        loadScene("TelaPlay");
        return;
    }
    pilot_.drive(engine());
}
