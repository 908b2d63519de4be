#include "state/DemoState.hpp"

#include "state/GameControles.hpp"
#include "state/Recordes.hpp"

// The records ask whether the race that ends is the player's.
void DemoState::hookRecords() { Recordes::corridaDemo = &DemoState::notThePlayers; }
namespace {
[[maybe_unused]] const bool kHooked = (DemoState::hookRecords(), true);
}  // namespace

void DemoState::begin() {
    kept_ = GameControles::Results::now();
    keptInKmh_ = Recordes::maxKmhEmKmh;
    hookRecords();
    running = true;
}

void DemoState::end() {
    if (!running) return;
    kept_.putBack();
    Recordes::maxKmhEmKmh = keptInKmh_;
    running = false;
}
