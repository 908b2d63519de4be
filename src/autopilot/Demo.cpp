#include "autopilot/Demo.hpp"

#include "platform/Verbs.hpp"
#include "platform/Engine.hpp"
#include "state/GameControles.hpp"
#include "track/PistaLines.hpp"

#include <cmath>

OT_COMPONENT(DemoRace)

void DemoRace::start() {
    ot::setVisible(sinal, DemoState::running);
    ot::setVisible(convite, DemoState::running);
}

void DemoRace::invite(size_t l) {
    ot::Renderer* r = ot::rendererOf(convite);
    if (!r) return;
    const ot::InputDevice used = input().lastDevice();
    const std::vector<ot::Texture*>& words = used == ot::InputDevice::Touch ? txtToque
                                             : used == ot::InputDevice::Pad ? txtControle
                                                                            : txtTeclas;
    ot::Texture* t = l < words.size() ? words[l] : nullptr;
    if (!t) return;
    r->setTexture(t);
    r->enabled = true;
    // As wide as its words: the plate keeps its height and the picture's shape.
    if (t->width <= 0) t->probe();
    if (t->width > 0 && t->height > 0) {
        const ot::Vec3 s = convite->scale();
        convite->setScale({s.y * static_cast<float>(t->width) / static_cast<float>(t->height), s.y, s.z});
    }
    // A slow breath of its brightness draws the eye without flashing.
    ot::Color c = r->material.color;
    c.a = 0.8f + 0.2f * std::cos(time_ * 3.0f);
    r->setColor(c);
}

void DemoRace::update() {
    ot::Renderer* sign = ot::rendererOf(sinal);
    if (!DemoState::running) {
        ot::setVisible(sinal, false);
        ot::setVisible(convite, false);
        return;
    }
    const size_t l = GameControles::Ingles ? 0 : 1;
    if (sign) {
        if (l < txtSinal.size() && txtSinal[l]) sign->setTexture(txtSinal[l]);
        sign->enabled = true;
    }
    invite(l);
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
