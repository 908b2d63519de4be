// Game controllers through SDL: every plugged-in pad feeds the same pad keys, a key held
// while any pad holds it.
#pragma once

#include "platform/InputQueue.hpp"

#include <cstdint>
#include <vector>

struct _SDL_GameController;
struct _SDL_Haptic;

namespace ot {

class SdlPads {
public:
    ~SdlPads() { closeAll(); }
    void open(int deviceIndex);
    void close(std::int32_t instanceId, InputQueue& out);
    void closeAll();
    // Reads every pad and queues the pad keys that changed.
    void refresh(InputQueue& out);
    // A rumble of strength 0 to 1 for ms milliseconds on every pad that has motors; with no
    // pad, on the device's own vibrator where it has one (a phone).
    void rumble(float strength, int ms);
    size_t count() const { return pads_.size(); }

private:
    std::vector<_SDL_GameController*> pads_;
    _SDL_Haptic* device_ = nullptr;
    bool deviceTried_ = false;
};

}  // namespace ot
