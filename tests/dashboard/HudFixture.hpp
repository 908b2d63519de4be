// The race scene's dashboard file on a stand-in race: the track and the player car are
// there for their fields only (inactive, so their own steps never run) and the camera rig
// sits where the track keeps it. Tests set speed, gear, phase and counts by hand.
#pragma once

#include "support/TestSupport.hpp"

#include "cars/CarBehaviour.hpp"
#include "dashboard/PainelPontos.hpp"
#include "cars/TouchButton.hpp"
#include "screens/TelaPauseGame.hpp"
#include "state/GameControles.hpp"
#include "track/PistaLines.hpp"

#include <memory>
#include <string>

namespace hud {

inline const char* kScene = R"({
  "include": ["race/dashboard.json"],
  "objects": [
    {"name": "Pista", "active": false, "audio": {"clip": "engine", "loop": true},
     "components": [{"type": "PistaLines"}]},
    {"name": "Car", "active": false, "components": [{"type": "CarBehaviour"}]},
    {"name": "CamMan", "position": [0, 2.7, -10.1],
     "children": [{"name": "Camera", "euler": [12, 0, 0], "camera": {"fov": 60}}]}
  ]})";

struct Race {
    std::unique_ptr<ot::Engine> e;
    PainelPontos* painel = nullptr;
    PistaLines* pista = nullptr;
    CarBehaviour* car = nullptr;
    TouchButton* touch = nullptr;
    TelaPauseGame* pause = nullptr;

    explicit Race(int w = 1280, int h = 720) {
        e = ot::test::makeEngine(1, w, h);
        ot::test::loadText(*e, kScene, "HudTest");
        painel = ot::test::find<PainelPontos>(*e);
        pista = ot::test::find<PistaLines>(*e);
        car = ot::test::find<CarBehaviour>(*e);
        touch = ot::test::find<TouchButton>(*e);
        pause = ot::test::find<TelaPauseGame>(*e);
        // The dashboard file names the race's car "Car": here that is the stand-in.
        painel->car = car;
        touch->car = car;
        pause->car = car;
        car->pista = pista;
        pista->valAcel = 0.001f;
        pista->valFreio = 0.002f;
        car->nCars = 5;
        car->nFase = 1;
    }

    void step(float dt = 1.0f / 60.0f) { ot::test::step(*e, dt); }
    void steps(int n, float dt = 1.0f / 60.0f) { ot::test::steps(*e, n, dt); }

    static std::string tex(ot::Node* n) {
        if (!n || !n->object()->renderer || !n->object()->renderer->material.texture) return "";
        return n->object()->renderer->material.texture->name;
    }
    static std::string tex(ot::SceneObject* o) { return o ? tex(&o->node) : ""; }
    static bool shown(ot::Node* n) { return n->object()->renderer->enabled; }
    static ot::Color colour(ot::Node* n) { return n->object()->renderer->material.color; }
    // Hundreds, tens, units of a row of three, e.g. "dig_pre_3 dig_pre_5 dig_pre_6".
    static std::string row(const std::vector<ot::Node*>& r) {
        std::string s;
        for (size_t i = r.size(); i-- > 0;) s += tex(r[i]) + (i ? " " : "");
        return s;
    }
};

}  // namespace hud
