#include "app/daily/RunTally.hpp"

#include "cars/CarBehaviour.hpp"
#include "platform/Engine.hpp"
#include "state/GameControles.hpp"

namespace daily {

const char* endName(RunResult::End e) {
    switch (e) {
        case RunResult::Lost: return "lost";
        case RunResult::GivenUp: return "given up";
        case RunResult::Running: break;
    }
    return "running";
}

void RunTally::afterFrame(ot::Engine& engine) {
    if (ended()) return;
    ot::Scene* scene = engine.scene();
    if (!race_) {
        if (!scene || scene->name() != kRaceScene) return;
        race_ = scene;
        // The player's car is part of the race scene for its whole life.
        for (ot::SceneObject* o : scene->withComponents())
            if (CarBehaviour* c = o->get<CarBehaviour>()) {
                car_ = c;
                break;
            }
    }
    // (A new scene may come to live where the race was: its name tells them apart.)
    if (scene != race_ || !scene || scene->name() != kRaceScene) {
        // A scene load happens at the end of a frame: the race's results are still those
        // of its last frame.
        result_.end = scene && scene->name() == "TelaGameOver" ? RunResult::Lost : RunResult::GivenUp;
        result_.distance = GameControles::pontos;
        // A lost race has already moved on to the day after the one it failed on.
        result_.day = result_.end == RunResult::Lost ? GameControles::fase - 1 : GameControles::fase;
        car_ = nullptr;
        return;
    }
    ++result_.frames;
    result_.seconds += engine.time.deltaTime();
    if (car_) {
        if (lastCars_ >= 0 && car_->nCars < lastCars_) result_.cars += lastCars_ - car_->nCars;
        lastCars_ = car_->nCars;
    }
}

}  // namespace daily
