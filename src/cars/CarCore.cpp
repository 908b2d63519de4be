/*
 * Turns road speed into car movement and crash effects: steering size, placement, body turn, wheel
 * spin, sound, jolt and rumble. The caller owns the crash state: crash() sets the pause and its
 * flag, and crashPauseTick() counts that same timePause down on later frames. Missing audio,
 * animations, wheels or scene are skipped.
 */
#include "cars/CarCore.hpp"

#include "platform/Engine.hpp"
#include "platform/Node.hpp"
#include "platform/SceneObject.hpp"

#include <cmath>
#include <cstring>

namespace carcore {

float steering(float v, float desInercia, float divisor, float current, float side) {
    if (v >= 0.25f) return side * std::fabs(v + desInercia / divisor);
    float out = current;
    // Below 0.0001 either way the car is practically standing: steering keeps its value.
    if (v >= 0.0001f || v <= -0.0001f) out = side * 0.045f;
    // Overrides the smaller step above, so it must come second: v = 0.1 gives 0.135, while 0.003
    // and a reversing -0.1 both give 0.045.
    if (v >= 0.005f) out = side * 0.135f;
    return out;
}

void placeCar(ot::Node& car, float carPX, float desL, float desFator, float desU, float yawDegrees) {
    const ot::Vec3 p = car.position();
    car.setPosition({carPX + desL / desFator, p.y, desU});
    car.setEuler({0, yawDegrees, 0});
}

void turnAlongRoad(ot::SceneObject& car, ot::Animation* bodyJolts, float headingDegrees, float nodeYaw) {
    const ot::Quat turn = ot::eulerToQuat({0, headingDegrees - nodeYaw, 0});
    if (car.collider) car.collider->rotation = turn;
    if (!bodyJolts || !bodyJolts->object) return;
    ot::Node& body = bodyJolts->object->node;
    if (!bodyJolts->restCaptured) {
        bodyJolts->restPosition = body.localPosition();
        bodyJolts->restCaptured = true;
    }
    bodyJolts->restRotation = turn;
    // While a jolt plays, the body's rotation is not written here; only the rest rotation follows
    // the road.
    if (!bodyJolts->isPlaying()) body.setLocalRotation(turn);
}

void spinWheels(ot::Node* a, ot::Node* b, ot::Node* c, float velo) {
    // Every car's wheels turn by the road's speed: the turn is worked out once a speed.
    thread_local float lastVelo = 0;
    // Begins as the turn for speed 0 to match lastVelo, so a first call at 0 needs no rebuild.
    thread_local ot::Quat turn = ot::eulerToQuat({0, -0.0f, 0});
    if (std::memcmp(&velo, &lastVelo, sizeof velo) != 0) {
        lastVelo = velo;
        turn = ot::eulerToQuat({0, velo * -200.0f, 0});
    }
    for (ot::Node* w : {a, b, c})
        if (w) w->rotate(turn);
}

Crash crashLevel(float velo) {
    Crash c{0, 0};
    if (velo > 0.43f) c = {3, 2.0f};
    // The order counts, as a later test overrides this one: 0.2 is first set to level 2, then ends
    // as level 1.
    if (velo <= 0.43f) c = {2, 1.0f};
    if (velo <= 0.28f) c = {1, 0.6f};
    return c;
}

bool crashPauseTick(float& timePause, float dt) {
    timePause = timePause - dt;
    // Exactly 0 still counts as running: 0.6 with steps of 0.25 goes 0.35, 0.1, -0.15 and ends on
    // the third call.
    if (timePause < 0) {
        timePause = kPauseRearm;
        return true;
    }
    return false;
}

void playSound(ot::SceneObject& car, ot::SoundClip* clip) {
    if (!car.audio) return;
    car.audio->setClip(clip);
    car.audio->play();
}

void playJolt(ot::Animation* animation, ot::AnimationClip* clip) {
    if (!animation) return;
    animation->setClip(clip);
    animation->play();
}

void crash(float velo, const CrashLooks& looks, ot::SceneObject& car, ot::Animation* animation, float& timePause,
           bool& pauseBatida) {
    const Crash c = crashLevel(velo);
    timePause = c.pause;
    pauseBatida = true;
    playSound(car, looks.sound[c.level - 1]);
    playJolt(animation, looks.jolt[c.level - 1]);
    // A pad felt in the hands: stronger and longer the harder the crash.
    static constexpr float kStrength[3] = {0.35f, 0.65f, 1.0f};
    static constexpr int kMs[3] = {180, 300, 450};
    if (ot::Scene* scene = car.scene()) scene->engine().rumble.request(kStrength[c.level - 1], kMs[c.level - 1]);
}

}  // namespace carcore
