// Small helpers the screens share: switching a node's object, picking a picture by index
// and showing it (the engine's verbs), the music's volume, the back key.
#pragma once

#include "platform/Input.hpp"
#include "platform/SceneObject.hpp"
#include "platform/Verbs.hpp"

#include <cstddef>
#include <vector>

namespace screens {

using ot::pick;
using ot::setActive;
using ot::setTexture;

inline void musicVolume(ot::SceneObject& o, float v) {
    if (o.audio) o.audio->volume = v;
}

// Escape or the pad's B goes back a screen. Only a key pressed on this screen counts: one
// still held from the screen before (braking with B as the race ends) is let go in vain.
class BackKey {
public:
    bool pressed(const ot::Input& in) {
        if (in.physicalDown(ot::Key::Escape) || in.physicalDown(ot::Key::PadB)) armed_ = true;
        if (!armed_ || !(in.physicalUp(ot::Key::Escape) || in.physicalUp(ot::Key::PadB))) return false;
        armed_ = false;
        return true;
    }

private:
    bool armed_ = false;
};

}  // namespace screens
