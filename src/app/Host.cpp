#include "app/Host.hpp"

#include "platform/Engine.hpp"

#include <algorithm>

namespace ot {

bool FrameRates::add(double seconds, int gameFrames) {
    since_ += seconds;
    worst_ = std::max(worst_, seconds);
    ++refreshes_;
    games_ += gameFrames;
    if (since_ < 1.0) return false;
    displayFps = static_cast<double>(refreshes_) / since_;
    gameFps = static_cast<double>(games_) / since_;
    frameMs = 1000.0 * since_ / static_cast<double>(refreshes_);
    worstMs = 1000.0 * worst_;
    since_ = worst_ = 0;
    refreshes_ = games_ = 0;
    return true;
}

void Host::gameFrame(float dt, bool render) {
    Input& in = engine_.input;
    if (beforeGameFrame) beforeGameFrame();
    if (feed) {
        events.clear();
        const float recorded = feed(frames_, in);
        if (recorded > 0) dt = recorded;
    } else {
        events.deliver(in);
    }
    in.finishEvents();
    engine_.frame(dt, render);
    in.endFrame();
    ++frames_;
}

bool Host::refresh(double seconds) {
    const int n = clock_.advance(seconds);
    lastRefresh_ = n;
    for (int i = 0; i < n && !engine_.quitRequested(); ++i)
        gameFrame(static_cast<float>(FixedStep::kStep), i == n - 1);
    // No game frame due (a display faster than 60 Hz): the last picture stays up.
    return n > 0 && engine_.renderer() != nullptr;
}

}  // namespace ot
