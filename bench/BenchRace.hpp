// A race as the benchmarks run it: the race scene on a chosen day's traffic, driven by the
// autopilot as a player would drive it, and the checks that tell
// a benchmark it measured a race (still in the race scene, opponents on the road, the car
// at racing speed).
#pragma once

#include "autopilot/Autopilot.hpp"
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
    autopilot::Autopilot pilot{autopilot::Autopilot::good()};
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

    // Keys for the coming frame, as the autopilot presses them (it reads the screen, never
    // the game's fields); crashes counted as they start.
    void drive() {
        pilot.drive(*engine);
        if (car->pauseBatida && !wasCrashed) ++crashes;
        wasCrashed = car->pauseBatida;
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

template <class T> T* findIn(ot::Engine& e) {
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
