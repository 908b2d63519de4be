// A small driver that plays the race as a player would: it reads the race state, steers
// round the traffic ahead, keeps to the road, and accelerates or brakes.
#pragma once

#include "cars/CarBehaviour.hpp"
#include "cars/CarOponent.hpp"
#include "platform/Engine.hpp"
#include "track/PistaLines.hpp"

#include <cmath>

class Autopilot {
public:
    // Sets the keys for the coming frame.
    void drive(ot::Engine& e) {
        ot::Scene* s = e.scene();
        if (!s) return;
        CarBehaviour* car = nullptr;
        PistaLines* track = nullptr;
        for (ot::SceneObject* o : s->objects()) {
            if (!car) car = o->get<CarBehaviour>();
            if (!track) track = o->get<PistaLines>();
        }
        if (!car || !track || !car->car) return;
        const ot::Vec3 me = car->car->node.position();
        float target = lane_;
        bool blocked = false;
        for (ot::SceneObject* o : s->objects()) {
            auto* op = o->get<CarOponent>();
            if (!op || o->removed() || !op->opCar) continue;
            const ot::Vec3 p = op->opCar->position();
            const float dz = p.z - me.z, dx = p.x - me.x;
            if (dz > -0.3f && dz < 4.0f && std::fabs(dx) < 1.4f) {
                // Pass on the side with more room.
                target = p.x > 0 ? p.x - 2.2f : p.x + 2.2f;
                if (dz < 1.2f && std::fabs(dx) < 0.9f) blocked = true;
            }
        }
        target = std::fmax(-2.6f, std::fmin(2.6f, target));
        const bool left = me.x > target + 0.25f, right = me.x < target - 0.25f;
        e.input.setKey(ot::Key::A, left);
        e.input.setKey(ot::Key::D, right && !left);
        const bool brake = blocked && track->Velo > 0.3f;
        e.input.setKey(ot::Key::W, !brake);
        e.input.setKey(ot::Key::S, brake);
        if (++frames_ % 900 == 0) lane_ = lane_ > 0 ? -1.0f : 1.0f;  // wander across the road
    }

private:
    float lane_ = 0;
    long frames_ = 0;
};
