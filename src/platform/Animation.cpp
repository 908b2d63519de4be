// Keyframed jolts: offsets of a node's local pose from the rest pose it had when a clip
// first played.
#include "Assets.hpp"
#include "SceneObject.hpp"

#include <algorithm>

namespace ot {

// Blends linearly between the two keys around t, so the keys must be in order of time. Before the
// first key and after the last one that key's offsets hold; with no keys both are zero. Keys at 0
// and 0.2 sampled at 0.05 give u = 0.25.
void AnimationClip::sample(float t, Vec3& pos, Vec3& euler) const {
    pos = Vec3(0);
    euler = Vec3(0);
    if (keys.empty()) return;
    if (t <= keys.front().t) {
        pos = keys.front().position;
        euler = keys.front().euler;
        return;
    }
    for (size_t i = 1; i < keys.size(); ++i) {
        const AnimationKey& b = keys[i];
        if (t > b.t) continue;
        const AnimationKey& a = keys[i - 1];
        const float span = b.t - a.t;
        const float u = span > 0 ? (t - a.t) / span : 1.0f;
        pos = a.position + (b.position - a.position) * u;
        euler = a.euler + (b.euler - a.euler) * u;
        return;
    }
    pos = keys.back().position;
    euler = keys.back().euler;
}

void Animation::play() {
    if (!clip || !object) return;
    Node& n = object->node;
    // Taken once: a replay halfway through a jolt would otherwise take the shaken pose for the
    // rest pose and drift.
    if (!restCaptured) {
        restPosition = n.localPosition();
        restRotation = n.localRotation();
        restCaptured = true;
    }
    playing = true;
    time = 0;
    ++plays;
    apply(0);
}

void Animation::apply(float dt) {
    if (!playing || !object) return;
    Node& n = object->node;
    if (!clip) {
        playing = false;
        return;
    }
    time += dt;
    const float length = std::max(clip->length, clip->keys.empty() ? 0.0f : clip->keys.back().t);
    // play() calls this with dt 0 to show the first pose at once; the test on dt keeps a clip of
    // length 0 from ending there.
    if (time >= length && dt > 0) {
        // The clip is over: back to rest.
        playing = false;
        time = 0;
        n.setLocalPosition(restPosition);
        n.setLocalRotation(restRotation);
        return;
    }
    Vec3 pos, euler;
    clip->sample(time, pos, euler);
    n.setLocalPosition(restPosition + pos);
    // The rotation offset turns about the rest pose's own axes; the position offset above is added
    // unturned.
    n.setLocalRotation(glm::normalize(restRotation * eulerToQuat(euler)));
}

}  // namespace ot
