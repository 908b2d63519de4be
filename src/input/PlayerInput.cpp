/*
 * Checks keys, pointer, touches and text in turn for a player's hand.
 */
#include "input/PlayerInput.hpp"

#include "platform/Input.hpp"

bool playerInput(const ot::Input& in, const bool* own, ot::Vec2& lastPointer) {
    const ot::Key ownKeys[4] = {ot::Key::W, ot::Key::S, ot::Key::A, ot::Key::D};
    bool any = false;
    for (int k = 0; k < static_cast<int>(ot::Key::Count) && !any; ++k) {
        const auto key = static_cast<ot::Key>(k);
        bool expected = false;
        if (own)
            for (int i = 0; i < 4; ++i)
                if (ownKeys[i] == key) expected = own[i];
        // Either mismatch counts: a key down that `own` lacks, or one it lists that is up.
        if (in.physicalKey(key) != expected) any = true;
    }
    const ot::Vec2 p = in.pointerPosition();
    if (p != lastPointer) any = true;
    // Stored whatever the keys said, so one move counts once.
    lastPointer = p;
    return any || in.pointerPressed() || in.pointerHeld() || !in.touches().empty() || !in.text().empty();
}
