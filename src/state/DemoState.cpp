#include "state/DemoState.hpp"

#include "state/GameControles.hpp"
#include "state/Recordes.hpp"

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
