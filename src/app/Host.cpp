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
        if (recorded >= 0) dt = recorded;  // a recorded 0 is a frame that took no time
    } else {
        events.deliver(in);
    }
    in.finishEvents();
    engine_.frame(dt, render);
    in.endFrame();
    ++frames_;
}

bool Host::refresh(double seconds) {
    engine_.keepPreviousPoses(true);
    const int n = clock_.advance(seconds);
    // Between game frames a fast display sees things move on, not stand still.
    engine_.setRenderBlend(clock_.fastDisplay() ? static_cast<float>(clock_.alpha()) : 1.0f);
    int ran = 0;
    for (; ran < n && !engine_.quitRequested(); ++ran) gameFrame(static_cast<float>(FixedStep::kStep), ran == n - 1);
    lastRefresh_ = ran;
    if (ran == n && n > 0) return engine_.renderer() != nullptr;
    // No game frame due (a display faster than 60 Hz), or the game quit before the last
    // one: the latest state again.
    return engine_.renderAgain();
}

}  // namespace ot
