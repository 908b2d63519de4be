/*
 * Plays the engine's audio sources through OpenAL, on the default device or on a loopback device
 * whose mix is pulled by the caller. The two create functions open device and context and hand
 * both to one AlAudio, which owns them from then on. play() gives a source its AL handle on first
 * use and fetches the clip's buffer; sync() then carries volume, pitch, loop and the engine's stop
 * over to that handle until release() deletes it. Sources and buffers belong to a context, so
 * methods that call AL first make theirs current through use().
 */
#include "OpenAL.hpp"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <unordered_map>

namespace ot {

namespace {

class AlAudio : public OpenAlLoopback {
public:
    AlAudio(ALCdevice* d, ALCcontext* c, bool loopback, int rate)
        : device_(d), context_(c), loopback_(loopback), rate_(rate) {}

    // The order matters: AL refuses to delete a buffer still attached to a source, so sources go
    // first. A context must not be current when destroyed, and a device closes only after its
    // contexts are gone.
    ~AlAudio() override {
        use();
        for (ALuint s : sources_) alDeleteSources(1, &s);
        for (auto& [clip, b] : buffers_)
            if (b) alDeleteBuffers(1, &b);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }

    bool real() const override { return true; }

    // The request flag is cleared only on the two paths that go on to a playing source; without a
    // handle or a buffer it stays as it was.
    void play(AudioSource& s) override {
        use();
        const ALuint src = sourceFor(s);
        if (!src) return;
        const ALuint buf = bufferFor(s.clip());
        if (buf && carryOn(s.clip(), src, buf)) {
            apply(s, src);
            playRequestedOf(s) = false;
            return;
        }
        // AL rejects a new buffer on a source that is playing or paused, so it is stopped first. A
        // buffer of 0 detaches the old clip.
        alSourceStop(src);
        alSourcei(src, AL_BUFFER, static_cast<ALint>(buf));
        if (!buf) return;
        apply(s, src);
        alSourceRewind(src);
        alSourcePlay(src);
        playRequestedOf(s) = false;
    }

    // A handle of 0 means the source has not been played since it was created or released, so
    // there is nothing in AL to touch.
    void stop(AudioSource& s) override {
        if (!handleOf(s)) return;
        use();
        alSourceStop(handleOf(s));
    }

    void sync(AudioSource& s) override {
        if (!handleOf(s)) return;
        use();
        apply(s, handleOf(s));
        // The engine's clock decides when a clip is over; AL follows it.
        if (!s.isPlaying()) {
            ALint state = 0;
            alGetSourcei(handleOf(s), AL_SOURCE_STATE, &state);
            if (state == AL_PLAYING || state == AL_PAUSED) alSourceStop(handleOf(s));
        }
    }

    void release(AudioSource& s) override {
        if (!handleOf(s)) return;
        use();
        ALuint h = handleOf(s);
        alSourceStop(h);
        alDeleteSources(1, &h);
        // Taken off the list so the destructor does not delete it again; the zeroed handle lets a
        // later play() make a new source.
        sources_.erase(std::remove(sources_.begin(), sources_.end(), h), sources_.end());
        handleOf(s) = 0;
    }

    // One frame is a left and a right float, so 480 frames fill 960 floats, 10 ms at 48000 Hz. On
    // a normal device, or without the extension function, out is left untouched.
    void renderSamples(float* out, int frames) override {
        if (!loopback_ || frames <= 0) return;
        use();
        static auto render =
            reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (render) render(device_, out, frames);
    }

    int sampleRate() const override { return rate_; }

private:
    // The current context is shared by the process, and a normal and a loopback backend may exist
    // side by side.
    void use() {
        if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
    }

    ALuint sourceFor(AudioSource& s) {
        if (handleOf(s)) return handleOf(s);
        ALuint src = 0;
        alGenSources(1, &src);
        if (alGetError() != AL_NO_ERROR) return 0;
        // Flat sound: every source sits on the listener.
        alSourcei(src, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(src, AL_POSITION, 0, 0, 0);
        alSourcef(src, AL_ROLLOFF_FACTOR, 0);
        handleOf(s) = src;
        sources_.push_back(src);
        return src;
    }

    // A restart of a clip that is still playing inside its periodic part: rewinding would cut
    // the wave wherever the mixer happens to be (a click at every mixer period when the game
    // restarts it each frame). Instead it plays on, jumping back by whole periods when it
    // nears the end of that part, which is not heard. The caller still counts a new play.
    static bool carryOn(const SoundClip* clip, ALuint src, ALuint buf) {
        // loopStart doubles as the length of one period, so the test asks for at least two whole
        // periods between loopStart and loopEnd.
        if (!clip || clip->loopStart <= 0 || clip->loopEnd < clip->loopStart * 3 || clip->channels != 1) return false;
        ALint state = 0, current = 0, offset = 0;
        alGetSourcei(src, AL_SOURCE_STATE, &state);
        alGetSourcei(src, AL_BUFFER, &current);
        // A source that holds another clip, or has stopped, must start afresh.
        if (state != AL_PLAYING || static_cast<ALuint>(current) != buf) return false;
        alGetSourcei(src, AL_SAMPLE_OFFSET, &offset);
        const int period = clip->loopStart;
        if (offset >= clip->loopEnd) return false;  // already in the tail: start afresh
        // Once two periods in, it goes back into the first period after loopStart. With loopStart
        // 100 and loopEnd 1000, offset 350 becomes 100 + 250 % 100 = 150, exactly two periods
        // earlier and so at the same point of the wave.
        if (offset >= clip->loopStart + period)
            alSourcei(src, AL_SAMPLE_OFFSET, clip->loopStart + (offset - clip->loopStart) % period);
        return true;
    }

    // The clip's samples in an AL buffer of this device, made once per clip.
    ALuint bufferFor(SoundClip* clip) {
        if (!clip) return 0;
        auto it = buffers_.find(clip);
        if (it != buffers_.end()) return it->second;
        ALuint b = 0;
        if (clip->decode() && !clip->samples.empty() && clip->sampleRate > 0 &&
            (clip->channels == 1 || clip->channels == 2)) {
            alGenBuffers(1, &b);
            alBufferData(b, clip->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, clip->samples.data(),
                         static_cast<ALsizei>(clip->samples.size() * sizeof(std::int16_t)), clip->sampleRate);
            if (alGetError() != AL_NO_ERROR) {
                alDeleteBuffers(1, &b);
                b = 0;
            }
        }
        // A failure is stored too, as 0, so a clip that cannot be decoded is tried once and not at
        // each play.
        buffers_.emplace(clip, b);
        return b;
    }

    // Silence is made with gain, not by stopping, so a muted source keeps its place and can be
    // heard again in step.
    static void apply(const AudioSource& s, ALuint src) {
        const bool silent = s.mute || !s.enabled || s.pitch <= 0;
        alSourcef(src, AL_GAIN, silent ? 0.0f : std::clamp(s.volume, 0.0f, 1.0f));
        // AL refuses a pitch of 0 or below; such a source is silent (above).
        alSourcef(src, AL_PITCH, std::clamp(s.pitch, 0.01f, 10.0f));
        alSourcei(src, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
    }

    ALCdevice* device_;
    ALCcontext* context_;
    bool loopback_;
    int rate_;
    std::vector<ALuint> sources_;
    std::unordered_map<const SoundClip*, ALuint> buffers_;
};

}  // namespace

std::unique_ptr<AudioBackend> createOpenAL(std::string& error) {
    ALCdevice* dev = alcOpenDevice(nullptr);
    if (!dev) {
        error = "OpenAL found no output device";
        return nullptr;
    }
    ALCcontext* ctx = alcCreateContext(dev, nullptr);
    if (!ctx) {
        // No AlAudio owns the device yet, so it has to be closed here.
        alcCloseDevice(dev);
        error = "the audio device refuses a context";
        return nullptr;
    }
    alcMakeContextCurrent(ctx);
    ALCint rate = 0;
    alcGetIntegerv(dev, ALC_FREQUENCY, 1, &rate);
    return std::make_unique<AlAudio>(dev, ctx, false, rate);
}

std::unique_ptr<OpenAlLoopback> createOpenALLoopback(std::string& error, int sampleRate) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        error = "OpenAL has no loopback devices";
        return nullptr;
    }
    // Extension functions are not exported for linking; they are asked for by name at run time.
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    if (!open) {
        error = "OpenAL has no loopback devices";
        return nullptr;
    }
    ALCdevice* dev = open(nullptr);
    if (!dev) {
        error = "cannot open an OpenAL loopback device";
        return nullptr;
    }
    // Key and value pairs ended by 0. Channels and sample type must stay as they are for
    // renderSamples(), which hands out stereo floats.
    const ALCint attrs[] = {
        ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, ALC_FREQUENCY, sampleRate, 0};
    ALCcontext* ctx = alcCreateContext(dev, attrs);
    if (!ctx) {
        alcCloseDevice(dev);
        error = "the loopback device refuses a stereo float context";
        return nullptr;
    }
    alcMakeContextCurrent(ctx);
    return std::make_unique<AlAudio>(dev, ctx, true, sampleRate);
}

}  // namespace ot
