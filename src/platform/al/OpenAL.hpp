// Sound through OpenAL Soft: one AL source per audio source. The engine keeps each
// source's state itself (clip, playing, position); this backend mirrors it into AL.
#pragma once

#include "platform/Engine.hpp"

#include <memory>
#include <string>

namespace ot {

// The default output device; nullptr with a reason in error when there is none (the
// caller then stays on the silent path and logs the reason once).
std::unique_ptr<AudioBackend> createOpenAL(std::string& error);

// A device with no sound card behind it (ALC_SOFT_loopback): the mix is pulled with
// renderSamples, so tests can hear what the engine played.
class OpenAlLoopback : public AudioBackend {
public:
    // Stereo interleaved float samples at sampleRate().
    virtual void renderSamples(float* out, int frames) = 0;
    virtual int sampleRate() const = 0;
};
std::unique_ptr<OpenAlLoopback> createOpenALLoopback(std::string& error, int sampleRate = 48000);

}  // namespace ot
