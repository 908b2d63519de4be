#include "autopilot/Demo.hpp"

#include "platform/Engine.hpp"
#include "state/GameControles.hpp"
#include "state/Recordes.hpp"
#include "track/PistaLines.hpp"

#include <cmath>

OT_COMPONENT(DemoRace)

// The records ask whether the race that ends is the player's.
void DemoState::hookRecords() { Recordes::corridaDemo = &DemoState::notThePlayers; }
namespace {
[[maybe_unused]] const bool kHooked = (DemoState::hookRecords(), true);
}  // namespace

void DemoState::begin() {
    kept_ = {GameControles::cars,    GameControles::pontos, GameControles::fase,  GameControles::maxKmh,
             GameControles::numBand, GameControles::strPts, Recordes::maxKmhEmKmh};
    hookRecords();
    running = true;
}

void DemoState::end() {
    if (!running) return;
    GameControles::cars = kept_.cars;
    GameControles::pontos = kept_.pontos;
    GameControles::fase = kept_.fase;
    GameControles::maxKmh = kept_.maxKmh;
    GameControles::numBand = kept_.numBand;
    GameControles::strPts = kept_.strPts;
    Recordes::maxKmhEmKmh = kept_.maxKmhInKmh;
    running = false;
}

bool playerInput(const ot::Input& in, const bool* own, ot::Vec2& lastPointer) {
    const ot::Key ownKeys[4] = {ot::Key::W, ot::Key::S, ot::Key::A, ot::Key::D};
    bool any = false;
    for (int k = 0; k < static_cast<int>(ot::Key::Count) && !any; ++k) {
        const auto key = static_cast<ot::Key>(k);
        bool expected = false;
        if (own)
            for (int i = 0; i < 4; ++i)
                if (ownKeys[i] == key) expected = own[i];
        if (in.physicalKey(key) != expected) any = true;
    }
    const ot::Vec2 p = in.pointerPosition();
    if (p != lastPointer) any = true;
    lastPointer = p;
    return any || in.pointerPressed() || in.pointerHeld() || !in.touches().empty() || !in.text().empty();
}

void DemoRace::start() {
    if (sinal && sinal->object() && sinal->object()->renderer) sinal->object()->renderer->enabled = DemoState::running;
    if (convite && convite->object() && convite->object()->renderer)
        convite->object()->renderer->enabled = DemoState::running;
}

void DemoRace::invite(size_t l) {
    ot::Renderer* r = convite && convite->object() ? convite->object()->renderer.get() : nullptr;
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
    ot::Renderer* sign = sinal && sinal->object() ? sinal->object()->renderer.get() : nullptr;
    if (!DemoState::running) {
        if (sign) sign->enabled = false;
        if (convite && convite->object() && convite->object()->renderer) convite->object()->renderer->enabled = false;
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
