/*
 * Keeps the list of open controllers and boils their buttons, sticks and triggers down to eleven
 * pad keys in the input queue. open and close maintain the list as devices come and go; refresh
 * merges the state of the listed pads and queues only the differences from what the queue already
 * holds. rumble drives the pads or, with none open, a haptic device looked up on first need and
 * kept until closeAll.
 */
#include "platform/sdl/SdlPads.hpp"

#include <SDL.h>

#include <algorithm>
#include <array>

namespace ot {

void SdlPads::open(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    if (SDL_GameController* c = SDL_GameControllerOpen(deviceIndex)) pads_.push_back(c);
}

// Takes SDL's instance id, which stays with a pad while it is plugged in, unlike the device index
// given to open.
void SdlPads::close(std::int32_t instanceId, InputQueue& out) {
    for (size_t i = 0; i < pads_.size(); ++i)
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pads_[i])) == instanceId) {
            SDL_GameControllerClose(pads_[i]);
            pads_.erase(pads_.begin() + static_cast<long>(i));
            break;
        }
    // Runs after the erase, so a key that only the removed pad was holding gets released.
    refresh(out);
}

void SdlPads::rumble(float strength, int ms) {
    // Clamped before scaling so the result fits 16 bits: 0.5 gives 32767, anything above 1 gives
    // 65535.
    const auto level = static_cast<Uint16>(std::clamp(strength, 0.0f, 1.0f) * 0xFFFF);
    // Pads without motors answer -1: nothing to do about it.
    for (SDL_GameController* c : pads_) SDL_GameControllerRumble(c, level, level, static_cast<Uint32>(ms));
    if (!pads_.empty()) return;
    // No pad: the device itself, once found (a phone's vibrator; a desktop has none that is
    // not a joystick's, and those are the pads' own).
    if (!deviceTried_) {
        // Set before the search, so a device without a vibrator is searched once and not on each
        // rumble.
        deviceTried_ = true;
        if (SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0) {
            for (int i = 0; i < SDL_NumHaptics() && !device_; ++i) {
                SDL_Haptic* h = SDL_HapticOpen(i);
                if (!h) continue;
                if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) device_ = h;
                else SDL_HapticClose(h);
            }
        }
    }
    if (device_) SDL_HapticRumblePlay(device_, std::clamp(strength, 0.0f, 1.0f), static_cast<Uint32>(ms));
}

void SdlPads::closeAll() {
    for (SDL_GameController* c : pads_) SDL_GameControllerClose(c);
    pads_.clear();
    if (device_) SDL_HapticClose(device_);
    device_ = nullptr;
    deviceTried_ = false;
}

void SdlPads::refresh(InputQueue& out) {
    constexpr int kKeys = 11;
    std::array<bool, kKeys> any{};
    for (SDL_GameController* c : pads_) {
        auto button = [&](SDL_GameControllerButton b) { return SDL_GameControllerGetButton(c, b) != 0; };
        // Stick y grows downwards, so up is the negative side. A trigger counts as held from a raw
        // value of 9831.
        auto axis = [&](SDL_GameControllerAxis a) { return SDL_GameControllerGetAxis(c, a) / 32767.0f; };
        any[0] = any[0] || button(SDL_CONTROLLER_BUTTON_A);
        any[1] = any[1] || button(SDL_CONTROLLER_BUTTON_B);
        any[2] = any[2] || button(SDL_CONTROLLER_BUTTON_START);
        any[3] = any[3] || axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT) > 0.3f;
        any[4] = any[4] || axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > 0.3f;
        any[5] = any[5] || button(SDL_CONTROLLER_BUTTON_DPAD_LEFT) || axis(SDL_CONTROLLER_AXIS_LEFTX) < -0.5f;
        any[6] = any[6] || button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) || axis(SDL_CONTROLLER_AXIS_LEFTX) > 0.5f;
        any[7] = any[7] || button(SDL_CONTROLLER_BUTTON_DPAD_UP) || axis(SDL_CONTROLLER_AXIS_LEFTY) < -0.5f;
        any[8] = any[8] || button(SDL_CONTROLLER_BUTTON_DPAD_DOWN) || axis(SDL_CONTROLLER_AXIS_LEFTY) > 0.5f;
        any[9] = any[9] || button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
        any[10] = any[10] || button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    }
    // Must stay in the order of the indices of any above.
    static constexpr Key keys[kKeys] = {
        Key::PadA,     Key::PadB,  Key::PadStart, Key::PadLeftTrigger,  Key::PadRightTrigger, Key::PadLeft,
        Key::PadRight, Key::PadUp, Key::PadDown,  Key::PadLeftShoulder, Key::PadRightShoulder};
    for (int i = 0; i < kKeys; ++i)
        if (any[i] != out.physicalKey(keys[i])) out.setKey(keys[i], any[i]);
}

}  // namespace ot
