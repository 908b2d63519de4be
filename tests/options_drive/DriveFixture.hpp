// The options screen with its test drive loaded, and the few pokes the tests need: the
// test track, car and spawner, textures shown on nodes, and clicks on the settings panel.
#pragma once

#include "options_drive/OptCarBehaviour.hpp"
#include "options_drive/OptCarControles.hpp"
#include "options_drive/OptCarOponent.hpp"
#include "options_drive/OptCoisasNaPista.hpp"
#include "options_drive/OptPistaLines.hpp"
#include "options_drive/OptTouchButton.hpp"
#include "state/GameControles.hpp"
#include "support/TestSupport.hpp"

#include <string>

namespace drive {

inline std::string textureOf(const ot::Node* n) {
    if (!n || !n->object() || !n->object()->renderer || !n->object()->renderer->material.texture) return "";
    return n->object()->renderer->material.texture->name;
}
inline std::string textureOf(const ot::SceneObject* o) { return o ? textureOf(&o->node) : ""; }

class Drive : public ::testing::Test {
protected:
    void SetUp() override { open(); }

    void open(int width = 1280, int height = 720) {
        e = ot::test::makeEngine(1, width, height);
        ot::test::load(*e, "TelaOptions");
        pista = ot::test::find<OptPistaLines>(*e);
        car = ot::test::find<OptCarBehaviour>(*e);
        traffic = ot::test::find<OptCarControles>(*e);
        ASSERT_NE(pista, nullptr);
        ASSERT_NE(car, nullptr);
        ASSERT_NE(traffic, nullptr);
    }

    void step(float dt = 1.0f / 60.0f) { ot::test::step(*e, dt); }
    void steps(int n, float dt = 1.0f / 60.0f) { ot::test::steps(*e, n, dt); }

    // Press and release the pointer at (x, y) in GUI pixels (origin top left). The first
    // frame only moves the pointer there, so the control is hovered before the press. A
    // player's tap comes once the screen takes taps.
    void click(float x, float y) {
        ot::test::untilTapsCount(*e);
        const float h = e->screenSize().y;
        e->input.setPointer({x, h - y});
        step();
        e->input.setPointerButton(true);
        step();
        e->input.setPointerButton(false);
        step();
    }

    // Shown speed digits, hundreds first ("opt_dig_1 opt_dig_2 opt_dig_0" for 120).
    std::string speedDigits() const {
        return textureOf(pista->digKmh[2]) + " " + textureOf(pista->digKmh[1]) + " " + textureOf(pista->digKmh[0]);
    }

    std::unique_ptr<ot::Engine> e;
    OptPistaLines* pista = nullptr;
    OptCarBehaviour* car = nullptr;
    OptCarControles* traffic = nullptr;
};

}  // namespace drive
