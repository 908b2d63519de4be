// A race as the benchmarks run it: the race scene on a chosen day's traffic, driven by a
// player that keeps to the road and steers round the cars ahead, and the checks that tell
// a benchmark it measured a race (still in the race scene, opponents on the road, the car
// at racing speed).
#pragma once

#include "cars/CarBehaviour.hpp"
#include "cars/CarControles.hpp"
#include "cars/CarOponent.hpp"
#include "dashboard/PainelPontos.hpp"
#include "platform/Engine.hpp"
#include "state/GameControles.hpp"
#include "track/PistaLines.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace bench {

constexpr float kDt = 1.0f / 60.0f;

inline std::string dataDir() {
    const char* d = std::getenv("OVERTAKE_DATA");
    return d ? d : OT_BENCH_DATA_DIR;
}

struct Race {
    std::unique_ptr<ot::Engine> engine;
    PistaLines* track = nullptr;
    CarBehaviour* car = nullptr;
    CarControles* spawner = nullptr;
    PainelPontos* painel = nullptr;
    long frame = 0;
    int lane = 0, wander = 1;
    // Figures of the timed part: frames driven, frames on the grass, cars passed.
    long frames = 0, grassFrames = 0, crashes = 0;
    bool wasCrashed = false;

    int opponents() const {
        int n = 0;
        for (ot::SceneObject* o : engine->scene()->objects())
            if (!o->removed() && o->get<CarOponent>()) ++n;
        return n;
    }
    bool inRace() const { return engine->scene() && engine->scene()->name() == "PlayCarComum"; }

    // The road's centre and a lane's x at a depth, from the bar there.
    const ot::Node* barAt(float z) const {
        const auto& line = track->line;
        int i = static_cast<int>((z - line[0]->position().z) / 0.16f + 0.5f);
        i = std::max(0, std::min(static_cast<int>(line.size()) - 1, i));
        return line[i];
    }
    static float laneOffset(int lane) {
        static constexpr float f[5] = {-3.1f, -1.6f, 0.0f, 1.6f, 3.1f};
        return f[lane + 2];
    }

    // Keys for the coming frame: keep to a lane, change to the clearer neighbour when a
    // car is close ahead in it, keep the throttle down.
    void drive() {
        ot::Input& in = engine->input;
        ++frame;
        const ot::Vec3 me = car->car->node.position();
        // Per lane: the nearest car still ahead of the car's nose; and a lane is closed
        // while a car is level with where the car would be in it (cars ahead sit on
        // their own bars, further round the bend).
        const ot::Node* bar = barAt(me.z);
        auto laneX = [&](int l) { return bar->position().x + bar->scale().x * laneOffset(l); };
        float ahead[5] = {1e9f, 1e9f, 1e9f, 1e9f, 1e9f};
        bool closed[5] = {};
        for (ot::SceneObject* o : engine->scene()->objects()) {
            auto* op = o->get<CarOponent>();
            if (!op || o->removed() || !op->opCar || op->posCar < -2 || op->posCar > 2) continue;
            const ot::Vec3 p = op->opCar->position();
            const float dz = p.z - me.z;
            if (dz > -1.6f && dz < ahead[op->posCar + 2]) ahead[op->posCar + 2] = dz;
            // Closed for the frames a lane change takes and some.
            const float horizon = 1.6f + 14.0f * std::fabs(track->Velo - op->veloI);
            if (dz > -1.8f && dz < horizon)
                for (int l = -2; l <= 2; ++l)
                    if (std::fabs(p.x - laneX(l)) < 1.0f) closed[l + 2] = true;
        }
        auto score = [&](int l) {
            if (l < -2 || l > 2) return -1e9f;
            return ahead[l + 2] - (closed[l + 2] ? 50.0f : 0.0f);
        };
        int best = lane;
        for (int d : {-1, 1})
            if (score(lane + d) > score(best) + 1.0f) best = lane + d;
        if (best == lane && frame % 1500 == 0 && score(lane + wander) > 8.0f) best = lane + wander;
        if (frame % 1500 == 0) wander = lane >= 1 ? -1 : lane <= -1 ? 1 : -wander;
        lane = best;
        if (car->pauseBatida && !wasCrashed) ++crashes;
        wasCrashed = car->pauseBatida;
        // Of no key, left and right, the one that brings the car nearest the lane's
        // centre next frame (the bend pushes it out meanwhile).
        const float target = laneX(lane);
        const float v = track->Velo, push = track->posC >= 0 ? track->inercia / 3.0f : track->inercia / -3.0f;
        const float turn = std::fabs(v + car->desInercia / car->divFator) / car->desFator;
        // The steering already chosen moves the car in the coming frame; these keys in the
        // one after.
        const float next = me.x + push + car->desL / car->desFator + push;
        const float err[3] = {std::fabs(next - target), std::fabs(next - turn - target), std::fabs(next + turn - target)};
        const int key = v < 0.25f ? (me.x > target + 0.1f ? 1 : me.x < target - 0.1f ? 2 : 0)
                        : err[1] < err[0] && err[1] <= err[2] ? 1
                        : err[2] < err[0]                     ? 2
                                                              : 0;
        in.setKey(ot::Key::A, key == 1);
        in.setKey(ot::Key::D, key == 2);
        in.setKey(ot::Key::W, true);
    }

    void step() {
        engine->input.finishEvents();
        engine->frame(kDt);
        engine->input.endFrame();
    }
    // One frame as a player plays it: keys, then the frame.
    void play() {
        drive();
        step();
        ++frames;
        if (car->grama) ++grassFrames;
    }

    // What the end of a benchmark asserts: a race, not a game-over screen or a crawl.
    bool racing(std::string& why) const {
        char speed[32];
        std::snprintf(speed, sizeof speed, "%.3f", track ? track->Velo : 0.0f);
        if (!inRace()) why = "left the race scene";
        else if (track->gameOver) why = "the race is lost";
        else if (opponents() == 0) why = "no opponent on the road";
        else if (!(track->Velo > 0.25f)) why = std::string("car below racing speed: ") + speed;
        else return true;
        return false;
    }
};

template <class T>
T* findIn(ot::Engine& e) {
    for (ot::SceneObject* o : e.scene()->objects())
        if (auto* t = o->get<T>()) return t;
    return nullptr;
}

// The race scene on the given day, brought up to speed with traffic about (warm-up frames
// are not counted). Day 19 and later have no row of their own in the day table: they race
// on day 18's, as a player arriving there would.
inline Race startRace(int day, unsigned seed = 5, int warmup = 900, int width = 1280, int height = 720) {
    GameControles::resetDefaults();
    Race r;
    r.engine = std::make_unique<ot::Engine>(dataDir());
    r.engine->random.seed(seed);
    r.engine->setScreenSize(width, height);
    r.engine->loadSceneNow("PlayCarComum");
    r.step();
    r.track = findIn<PistaLines>(*r.engine);
    r.car = findIn<CarBehaviour>(*r.engine);
    r.spawner = findIn<CarControles>(*r.engine);
    r.painel = findIn<PainelPontos>(*r.engine);
    if (!r.track || !r.car || !r.spawner || !r.car->car) std::abort();
    if (day > 18) {
        r.car->nFase = 18;
        r.step();  // the spawner takes day 18's row
    }
    r.car->nFase = day;
    r.car->nCars = r.car->maxCars;
    for (int i = 0; i < warmup; ++i) r.play();
    r.frames = r.grassFrames = r.crashes = 0;
    return r;
}

}  // namespace bench
