// Time, random numbers and the debug log.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace ot {

class Time {
public:
    float deltaTime() const { return frameTime_ * timeScale_; }  // 0 while the scale is 0
    float unscaledDeltaTime() const { return frameTime_; }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float s) { timeScale_ = s; }
    double time() const { return time_; }  // scaled seconds since the engine started
    double realTime() const { return realTime_; }
    long frameCount() const { return frames_; }

    void beginFrame(float frameTime) { frameTime_ = frameTime; }
    void endFrame() {
        time_ += deltaTime();
        realTime_ += frameTime_;
        ++frames_;
    }

private:
    float frameTime_ = 1.0f / 60.0f;
    float timeScale_ = 1;
    double time_ = 0, realTime_ = 0;
    long frames_ = 0;
};

// One seedable generator behind every draw, so a seeded run replays exactly.
class Random {
public:
    explicit Random(std::uint32_t seed = 1) : gen_(seed) {}
    void seed(std::uint32_t s) { gen_.seed(s); }
    // Integer in [a, b): never b. Returns a when b <= a.
    int range(int a, int b);
    // Float in [a, b]: either end may come out.
    float range(float a, float b);
    std::uint32_t next() { return gen_(); }

private:
    std::mt19937 gen_;
};

// Pad rumble: the game asks, the host plays it on the pads that can (a window with a game
// controller) or nowhere. Off for every engine of the process with Rumble::enabled.
class Rumble {
public:
    static inline bool enabled = true;  // the player's setting
    // strength 0 (none) to 1 (full), for ms milliseconds.
    void request(float strength, int ms) {
        if (!enabled || !(strength > 0) || ms <= 0) return;
        if (strength > 1) strength = 1;
        ++requests_;
        last_ = strength;
        if (play) play(strength, ms);
    }
    std::function<void(float strength, int ms)> play;  // set by the host
    int requests() const { return requests_; }
    float lastStrength() const { return last_; }

private:
    int requests_ = 0;
    float last_ = 0;
};

class Log {
public:
    void write(const std::string& line);
    const std::vector<std::string>& lines() const { return lines_; }
    // Lines written since the last call.
    std::vector<std::string> takeNew();
    bool echo = false;  // also print to stderr

private:
    std::vector<std::string> lines_;
    size_t taken_ = 0;
};

}  // namespace ot
