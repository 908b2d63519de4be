// The real race scene with handles on the components the car and traffic tests drive.
#pragma once

#include "support/TestSupport.hpp"

#include "cars/CarBehaviour.hpp"
#include "cars/CarControles.hpp"
#include "cars/CarOponent.hpp"
#include "cars/OpponentCore.hpp"
#include "dashboard/PainelPontos.hpp"
#include "track/PistaLines.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

struct Race {
    std::unique_ptr<ot::Engine> e;
    PistaLines* pista = nullptr;
    CarBehaviour* car = nullptr;
    CarControles* traffic = nullptr;
    PainelPontos* painel = nullptr;

    explicit Race(unsigned seed = 1) : e(ot::test::makeEngine(seed)) {
        ot::test::load(*e, "PlayCarComum");
        pista = ot::test::find<PistaLines>(*e);
        car = ot::test::find<CarBehaviour>(*e);
        traffic = ot::test::find<CarControles>(*e);
        painel = ot::test::find<PainelPontos>(*e);
    }
    bool ok() const { return pista && car && traffic && painel && traffic->moldeOpCar; }
    void step(int frames = 1, float dt = 1.0f / 60.0f) { ot::test::steps(*e, frames, dt); }

    // An opponent made as the spawner makes one, at depth z; it starts in the next frame.
    CarOponent* opponent(float z) {
        ot::SceneObject* copy = e->scene()->instantiate(*traffic->moldeOpCar);
        auto* op = copy->get<CarOponent>();
        op->carC = traffic;
        op->posZ = z;
        return op;
    }
    std::vector<CarOponent*> opponents() {
        std::vector<CarOponent*> out;
        e->scene()->visit([&](ot::SceneObject& o) {
            if (auto* op = o.get<CarOponent>(); op && !o.removed()) out.push_back(op);
        });
        return out;
    }
    // The car's node at the centre of a lane (or `lane` + a fraction, between two) at the
    // depth it stands at.
    void holdCarInLane(float lane) {
        ot::Node& n = car->node();
        const float z = n.position().z;
        const int bar = oppcore::barUnder(pista->line, z, 0);
        const int lo = std::min(2, static_cast<int>(std::floor(lane)));
        const float t = lane - static_cast<float>(lo);
        const float x0 = oppcore::laneXAt(pista->line, bar, z, lo);
        const float x = lo >= 2 ? x0 : x0 + t * (oppcore::laneXAt(pista->line, bar, z, lo + 1) - x0);
        ot::Vec3 p = n.position();
        p.x = x;
        n.setPosition(p);
    }
    // Freeze the spawner so that only the opponents a test makes are on the road.
    void stopSpawner(float trafficSpeed) {
        traffic->object().setActive(false);
        traffic->carRangV1 = traffic->carRangV2 = trafficSpeed;
    }
};
