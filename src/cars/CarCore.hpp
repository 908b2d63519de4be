// Player-car rules shared by the race car and the options test car: the steering value,
// the pieces of the position step and the three crash levels.
#pragma once

#include "platform/Input.hpp"
#include "platform/Math.hpp"

namespace ot {
class SceneObject;
class Animation;
class SoundClip;
class AnimationClip;
}  // namespace ot

namespace ot {
class Node;
}

namespace carcore {

// Sideways limit of the race car's node; the test car uses its own (3.1).
constexpr float kRaceLimitX = 3.5f;
// Length of the crash pause once it has ended, ready for the next crash.
constexpr float kPauseRearm = 2.0f;

// Steering value for one side (side -1 steers left, +1 right) at speed v.
// desInercia / divisor only counts from v >= 0.25; between -0.0001 and 0.0001 the car is
// too slow to steer and the current value is kept.
float steering(float v, float desInercia, float divisor, float current, float side);
inline float steerLeft(float v, float desInercia, float divisor, float current) {
    return steering(v, desInercia, divisor, current, -1.0f);
}
inline float steerRight(float v, float desInercia, float divisor, float current) {
    return steering(v, desInercia, divisor, current, 1.0f);
}

// The car's depth for a speed term: 0.5 nearer than its rest depth when standing still.
inline float carDepth(float carPZ, float seno) { return carPZ + seno * -500.0f; }

// The x read back from the node, held within ±limit (the edge itself counts as beyond).
inline float clampX(float x, float limit) {
    float out = x;
    if (x <= -limit) out = -limit;
    if (x >= limit) out = limit;
    return out;
}

// Place the car one steering step beside the clamped x, at depth desU, keeping its height,
// and turn it to the track's yaw.
void placeCar(ot::Node& car, float carPX, float desL, float desFator, float desU, float yawDegrees);

// The car drawn along the road: its body (and the hit box on the car's node) turned so that it
// points the way the road runs under it, `headingDegrees`, while the node keeps its own yaw
// `nodeYaw`. The body's jolts play on top of that turn.
void turnAlongRoad(ot::SceneObject& car, ot::Animation* bodyJolts, float headingDegrees, float nodeYaw);

// Spin wheels about their own axes by the speed (null wheels are skipped).
void spinWheels(ot::Node* a, ot::Node* b, ot::Node* c, float velo);

// Crash by the speed at the start of the collision: level 3 heavy (above 0.43, 2 s),
// 2 medium (above 0.28, 1 s), 1 light (0.28 or less, also reversing, 0.6 s).
struct Crash {
    int level;
    float pause;
};
Crash crashLevel(float velo);

// A sound on the car's own audio source, and a jolt on its animation, each started from
// its beginning (null parts are skipped).
void playSound(ot::SceneObject& car, ot::SoundClip* clip);
void playJolt(ot::Animation* animation, ot::AnimationClip* clip);

// The crash reaction: the level by speed picks the sound, the jolt and the pause length,
// and starts the crash pause (again, if one is running).
struct CrashLooks {
    ot::SoundClip* sound[3];  // light, medium, heavy
    ot::AnimationClip* jolt[3];
};
void crash(float velo, const CrashLooks& looks, ot::SceneObject& car, ot::Animation* animation, float& timePause,
           bool& pauseBatida);

// One frame of the crash pause countdown; true when the pause ends in this frame (the
// countdown went below 0), and the countdown is then re-armed to 2.
bool crashPauseTick(float& timePause, float dt);

// The keyboard's steering for the coming position step: A, else D, else none (A and D
// together steer left).
template <class Car> void steerByKeys(const ot::Input& in, Car& car) {
    if (in.key(ot::Key::A)) car.Esquerda();
    else if (in.key(ot::Key::D)) car.Direita();
    else car.desL = 0;
}

// One frame of the crash pause: a brake step that never reverses, and the countdown.
template <class Track> void crashPauseFrame(Track& pista, float& timePause, bool& pauseBatida, float dt) {
    pista.Freia();
    if (pista.Velo <= 0) pista.Velo = 0;
    if (crashPauseTick(timePause, dt)) pauseBatida = false;
}

}  // namespace carcore
