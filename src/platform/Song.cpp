// Chiptune synthesiser for .song files: note data in, 16-bit stereo samples out.
//
// File format (text, one item per line, '#' starts a comment):
//   otsong 1
//   rate 22050            output sample rate
//   bpm 140               tempo
//   tpb 4                 ticks per beat (4 = sixteenth notes)
//   len 512               length in ticks; the song ends there plus a short tail
//   peak 0.5              peak level after mastering (0..1 of full scale)
//   loop 1                optional: the song is a loop, exactly `len` ticks long; what still
//                         sounds at its end (releases, drum tails) rings on over its start,
//                         so a source that loops it plays on without a seam
//   voice ID WAVE VOL PAN ATTACK DECAY SUSTAIN RELEASE DUTY VIBRATO
//         WAVE: square triangle saw kick snare hat; times in seconds; PAN -1..1;
//         DUTY: pulse width of square; VIBRATO: depth in semitones
//   n VOICE TICK LENGTH NOTE VELOCITY   NOTE is a MIDI number, VELOCITY 0..1
//
// Rendering is deterministic (own noise generator, no clocks) and allocates only the
// output and one mix buffer.
#include <algorithm>
#include "Song.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Loading a song must stay fast even in unoptimised builds of the engine.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("O2")
#endif

namespace ot {

namespace {

enum class Wave { Square, Triangle, Saw, Kick, Snare, Hat };

struct Voice {
    bool defined = false;
    Wave wave = Wave::Square;
    float vol = 0.3f, pan = 0;
    float attack = 0.002f, decay = 0.05f, sustain = 0.7f, release = 0.05f;
    float duty = 0.5f, vibrato = 0;
};

struct Note {
    int voice, tick, length;
    float note, velocity;
};

struct Song {
    int rate = 22050, bpm = 120, tpb = 4, len = 0;
    float peak = 0.5f;
    bool loop = false;
    Voice voices[16];
    std::vector<Note> notes;
    double tickSeconds() const { return 60.0 / bpm / tpb; }
    // What is rendered before a loop's end is folded over its start.
    double renderedSeconds() const { return len * tickSeconds() + 0.6; }
    double seconds() const { return loop ? len * tickSeconds() : renderedSeconds(); }
};

// Far beyond the game's own songs (a minute or so, a thousand notes): a small file must
// never cost minutes or gigabytes to decode.
constexpr long kMaxSongBytes = 1L << 20;
constexpr size_t kMaxNotes = 20000;
constexpr double kMaxSeconds = 300;
constexpr float kMaxEnvelope = 5;  // attack, decay, release, seconds
constexpr double kMaxWork = 40e6;  // samples rendered over all notes

bool readFile(const std::string& path, std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buf[8192];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        text.append(buf, n);
        if (text.size() > static_cast<size_t>(kMaxSongBytes)) break;
    }
    std::fclose(f);
    return true;
}

bool inRange(float v, float lo, float hi) { return v >= lo && v <= hi; }  // false for NaN

// Seconds a note sounds, as the renderer plays it.
float soundingSeconds(const Voice& v, float gate) {
    switch (v.wave) {
        case Wave::Kick: return 0.22f;
        case Wave::Snare: return 0.16f;
        case Wave::Hat: return 0.05f + 0.1f * v.decay;
        default: return gate + v.release;
    }
}

bool parseWave(const char* s, Wave& w) {
    static const struct {
        const char* name;
        Wave wave;
    } kWaves[] = {{"square", Wave::Square}, {"triangle", Wave::Triangle}, {"saw", Wave::Saw},
                  {"kick", Wave::Kick},     {"snare", Wave::Snare},       {"hat", Wave::Hat}};
    for (const auto& k : kWaves)
        if (std::strcmp(s, k.name) == 0) {
            w = k.wave;
            return true;
        }
    return false;
}

// One line of each kind into the song: null, or what is wrong with the line.
const char* readNote(const char* rest, Song& song) {
    Note n{};
    if (std::sscanf(rest, "%d %d %d %f %f", &n.voice, &n.tick, &n.length, &n.note, &n.velocity) != 5)
        return "bad note line";
    if (n.voice < 0 || n.voice >= 16 || !song.voices[n.voice].defined) return "note on undefined voice";
    if (n.tick < 0 || n.tick > 100000 || n.length <= 0 || n.length > 100000 || !inRange(n.note, 0, 127) ||
        !inRange(n.velocity, 0, 4))
        return "note out of range";
    if (song.notes.size() >= kMaxNotes) return "more notes than a song may hold (20000)";
    song.notes.push_back(n);
    return nullptr;
}

const char* readVoice(const char* rest, Song& song) {
    int id = -1;
    char wave[16] = {0};
    Voice v;
    if (std::sscanf(rest, "%d %15s %f %f %f %f %f %f %f %f", &id, wave, &v.vol, &v.pan, &v.attack, &v.decay,
                    &v.sustain, &v.release, &v.duty, &v.vibrato) != 10)
        return "bad voice line";
    if (id < 0 || id >= 16) return "voice id out of range";
    if (!inRange(v.vol, 0, 4) || !inRange(v.pan, -1, 1) || !inRange(v.attack, 0, kMaxEnvelope) ||
        !inRange(v.decay, 0, kMaxEnvelope) || !inRange(v.sustain, 0, 1) || !inRange(v.release, 0, kMaxEnvelope) ||
        !inRange(v.duty, 0.01f, 0.99f) || !inRange(v.vibrato, 0, 12))
        return "voice value out of range";
    if (!parseWave(wave, v.wave)) return "unknown wave";
    v.defined = true;
    song.voices[id] = v;
    return nullptr;
}

// A header line: rate, bpm, tpb, len or peak and its value.
const char* readValue(const char* key, const char* rest, Song& song) {
    double value = 0;
    if (std::sscanf(rest, "%lf", &value) != 1) return "missing value";
    if (!(value >= -1e6 && value <= 1e6)) return "value out of range";
    if (std::strcmp(key, "rate") == 0) song.rate = static_cast<int>(value);
    else if (std::strcmp(key, "bpm") == 0) song.bpm = static_cast<int>(value);
    else if (std::strcmp(key, "tpb") == 0) song.tpb = static_cast<int>(value);
    else if (std::strcmp(key, "len") == 0) song.len = static_cast<int>(value);
    else if (std::strcmp(key, "peak") == 0) song.peak = static_cast<float>(value);
    else if (std::strcmp(key, "loop") == 0) song.loop = value != 0;
    else return "unknown keyword";
    return nullptr;
}

// The work of rendering a song, in samples: every note for as long as it sounds.
double renderWork(const Song& song) {
    double work = 0;
    for (const Note& n : song.notes) {
        const double start = n.tick * song.tickSeconds();
        const double rendered = song.renderedSeconds();
        if (start >= rendered) continue;
        const double sounding =
            soundingSeconds(song.voices[n.voice], static_cast<float>(n.length * song.tickSeconds()));
        work += std::min(sounding, rendered - start) * song.rate;
    }
    return work;
}

// Parses the whole file; with headerOnly the note lines are skipped.
bool parseSong(const std::string& path, Song& song, bool headerOnly, std::string& error) {
    std::string text;
    if (!readFile(path, text)) {
        error = "cannot read " + path;
        return false;
    }
    if (text.size() > static_cast<size_t>(kMaxSongBytes)) {
        error = path + ": larger than a song can be (1 MB)";
        return false;
    }
    size_t pos = 0;
    int lineNo = 0;
    bool magic = false;
    auto fail = [&](const char* what) {
        error = path + ":" + std::to_string(lineNo) + ": " + what;
        return false;
    };
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        char key[16] = {0};
        int consumed = 0;
        if (std::sscanf(line.c_str(), "%15s%n", key, &consumed) != 1) continue;
        const char* rest = line.c_str() + consumed;
        if (!magic) {
            int version = 0;
            if (std::strcmp(key, "otsong") != 0 || std::sscanf(rest, "%d", &version) != 1 || version != 1)
                return fail("not a song file (expected 'otsong 1')");
            magic = true;
            continue;
        }
        const char* bad = nullptr;
        if (std::strcmp(key, "n") == 0) {
            if (headerOnly) continue;
            bad = readNote(rest, song);
        } else if (std::strcmp(key, "voice") == 0) {
            bad = readVoice(rest, song);
        } else {
            bad = readValue(key, rest, song);
        }
        if (bad) return fail(bad);
    }
    if (!magic) {
        lineNo = 0;
        return fail("empty song file");
    }
    if (song.rate < 8000 || song.rate > 48000 || song.bpm < 20 || song.bpm > 400 || song.tpb < 1 || song.tpb > 48 ||
        song.len <= 0 || song.len > 100000 || !(song.peak > 0 && song.peak <= 1))
        return fail("header values out of range");
    if (song.renderedSeconds() > kMaxSeconds) return fail("song too long (5 minutes at most)");
    if (!headerOnly && renderWork(song) > kMaxWork) {
        lineNo = 0;
        return fail("too many notes sounding for too long to render");
    }
    return true;
}

// Band-limited step correction for the square and saw edges.
inline float polyBlep(float t, float dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

struct Noise {
    std::uint32_t state = 0x1234567u;
    float next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state & 0xffffff) / 8388608.0f - 1.0f;
    }
};

// Cheap sine for a phase in [0, 1): parabolic approximation with one correction step.
inline float fastSin(float phase) {
    const float x = phase < 0.5f ? phase * 4.0f - 1.0f : 3.0f - phase * 4.0f;  // triangle -1..1
    const float y = x * (1.5f - 0.5f * x * x);  // smoothed to a sine shape
    return -y;
}

// Envelope level at time t of a note gated for `gate` seconds.
inline float adsrAt(const Voice& v, float t) {
    if (t < v.attack) return t / v.attack;
    if (t < v.attack + v.decay) return 1.0f - (1.0f - v.sustain) * (t - v.attack) / v.decay;
    return v.sustain;
}

void renderTone(const Voice& v, float freq, float gate, float rate, float gl, float gr, float* left, float* right,
                size_t count) {
    const float dt = 1.0f / rate;
    const float inc0 = freq * dt;
    // Envelope as straight segments: attack, decay, hold, release; each advanced by a step.
    const size_t nAttack = static_cast<size_t>(v.attack * rate);
    const size_t nDecay = static_cast<size_t>(v.decay * rate);
    const size_t nGate = static_cast<size_t>(gate * rate);
    const float held = adsrAt(v, gate);
    const float relStep = v.release > 0 ? held / (v.release * rate) : held;
    const size_t vibStart = static_cast<size_t>(0.18f * rate);
    const float vibDepth = 0.0595f * v.vibrato, vibInc = 5.5f * dt;
    float phase = 0, vibPhase = 0, env = 0;
    for (size_t i = 0; i < count; ++i) {
        if (i < nGate) {
            if (i < nAttack) env = static_cast<float>(i) / static_cast<float>(nAttack);
            else if (i < nAttack + nDecay)
                env = 1.0f - (1.0f - v.sustain) * static_cast<float>(i - nAttack) / static_cast<float>(nDecay);
            else env = v.sustain;
        } else {
            env = i == nGate ? held : env - relStep;
            if (env <= 0) break;
        }
        float inc = inc0;
        if (vibDepth > 0 && i >= vibStart) {
            vibPhase += vibInc;
            if (vibPhase >= 1.0f) vibPhase -= 1.0f;
            inc *= 1.0f + vibDepth * fastSin(vibPhase);
        }
        phase += inc;
        if (phase >= 1.0f) phase -= 1.0f;
        float s;
        if (v.wave == Wave::Square) {
            s = phase < v.duty ? 1.0f : -1.0f;
            s += polyBlep(phase, inc);
            float p2 = phase - v.duty;
            if (p2 < 0) p2 += 1.0f;
            s -= polyBlep(p2, inc);
            s *= 0.6f;
        } else if (v.wave == Wave::Saw) {
            s = (2.0f * phase - 1.0f - polyBlep(phase, inc)) * 0.6f;
        } else {
            s = phase < 0.5f ? 4.0f * phase - 1.0f : 3.0f - 4.0f * phase;
        }
        s *= env;
        left[i] += s * gl;
        right[i] += s * gr;
    }
}

void renderDrum(const Voice& v, float rate, Noise& noise, float gl, float gr, float* left, float* right, size_t count) {
    const float dt = 1.0f / rate;
    float phase = 0, lp = 0, prevNoise = 0;
    // Exponential decays as per-sample multipliers.
    const float kickDecay = std::exp(-16.0f * dt), kickSweep = std::exp(-35.0f * dt);
    const float toneDecay = std::exp(-30.0f * dt), noiseDecay = std::exp(-18.0f * dt);
    const float hatDecay = std::exp(-(70.0f - 40.0f * v.decay) * dt);
    float e1 = 1, e2 = 1;
    const size_t click = static_cast<size_t>(0.004f * rate);
    // A drum rises over 1 ms and dies away over its last 4 ms: no step at either end.
    const size_t rise = std::max<size_t>(1, static_cast<size_t>(0.001f * rate));
    const size_t fall = std::max<size_t>(1, static_cast<size_t>(0.004f * rate));
    // The tones start at a zero crossing of their sine.
    phase = 0.25f;
    for (size_t i = 0; i < count; ++i) {
        float s;
        if (v.wave == Wave::Kick) {
            phase += (45.0f + 110.0f * e2) * dt;
            if (phase >= 1.0f) phase -= 1.0f;
            s = fastSin(phase) * e1;
            if (i < click) {
                lp += 0.35f * (noise.next() - lp);
                s += 0.5f * lp * (1.0f - static_cast<float>(i) / static_cast<float>(click));
            }
            e1 *= kickDecay;
            e2 *= kickSweep;
        } else if (v.wave == Wave::Snare) {
            phase += 185.0f * dt;
            if (phase >= 1.0f) phase -= 1.0f;
            lp += 0.55f * (noise.next() - lp);
            s = 0.35f * fastSin(phase) * e1 + lp * e2;
            e1 *= toneDecay;
            e2 *= noiseDecay;
        } else {
            const float nz = noise.next();
            s = (nz - prevNoise) * 0.5f * e1;
            prevNoise = nz;
            e1 *= hatDecay;
        }
        if (i < rise) s *= static_cast<float>(i) / static_cast<float>(rise);
        if (i + fall > count) s *= static_cast<float>(count - i) / static_cast<float>(fall);
        left[i] += s * gl;
        right[i] += s * gr;
    }
}

void renderNote(const Song& song, const Note& n, Noise& noise, float* left, float* right, size_t frames) {
    const Voice& v = song.voices[n.voice];
    const float rate = static_cast<float>(song.rate);
    const size_t start = static_cast<size_t>(std::llround(n.tick * song.tickSeconds() * rate));
    if (start >= frames) return;
    const float gate = static_cast<float>(n.length * song.tickSeconds());
    const float amp = v.vol * n.velocity;
    const float gl = amp * std::sqrt(0.5f * (1.0f - v.pan)), gr = amp * std::sqrt(0.5f * (1.0f + v.pan));
    const float total = soundingSeconds(v, gate);
    size_t count = static_cast<size_t>(total * rate);
    if (start + count > frames) count = frames - start;
    if (v.wave == Wave::Kick || v.wave == Wave::Snare || v.wave == Wave::Hat)
        renderDrum(v, rate, noise, gl, gr, left + start, right + start, count);
    else
        renderTone(v, 440.0f * std::pow(2.0f, (n.note - 69.0f) / 12.0f), gate, rate, gl, gr, left + start,
                   right + start, count);
}

}  // namespace

bool renderSong(const std::string& path, std::vector<std::int16_t>& samples, int& sampleRate, int& channels,
                std::string& error) {
    Song song;
    song.notes.reserve(4096);
    if (!parseSong(path, song, false, error)) return false;
    const size_t rendered = static_cast<size_t>(song.renderedSeconds() * song.rate);
    const size_t frames = song.loop ? static_cast<size_t>(std::llround(song.seconds() * song.rate)) : rendered;
    std::vector<float> mix(rendered * 2, 0.0f);
    float* left = mix.data();
    float* right = mix.data() + rendered;
    Noise noise;
    for (const Note& n : song.notes) renderNote(song, n, noise, left, right, rendered);
    if (song.loop)
        // The notes still sounding at the end ring on over the start, as they would on the
        // next pass: the end flows into the start with no seam.
        for (float* ch : {left, right})
            for (size_t i = frames; i < rendered; ++i) ch[(i - frames) % frames] += ch[i];

    // No DC (the noise and square voices lean to one side), and 3 ms fades at both ends so
    // starting or stopping a piece does not click; where a loop comes round, the fades meet in
    // a notch too short to hear, with no step.
    for (float* ch : {left, right}) {
        double sum = 0;
        for (size_t i = 0; i < frames; ++i) sum += ch[i];
        const float mean = frames ? static_cast<float>(sum / static_cast<double>(frames)) : 0.0f;
        const size_t fade = std::min(frames / 2, static_cast<size_t>(song.rate) * 3 / 1000);
        for (size_t i = 0; i < frames; ++i) ch[i] -= mean;
        for (size_t i = 0; i < fade; ++i) {
            const float g = static_cast<float>(i) / static_cast<float>(fade);
            ch[i] *= g;
            ch[frames - 1 - i] *= g;
        }
    }
    // Master to the song's peak level; raw pointers keep this fast in unoptimised builds too.
    float peak = 0;
    for (const float* ch : {static_cast<const float*>(left), static_cast<const float*>(right)})
        for (size_t i = 0; i < frames; ++i) {
            const float a = ch[i] < 0 ? -ch[i] : ch[i];
            if (a > peak) peak = a;
        }
    const float gain = peak > 0 ? song.peak * 32767.0f / peak : 0;
    samples.resize(frames * 2);
    std::int16_t* out = samples.data();
    for (size_t i = 0; i < frames; ++i) {
        const float l = left[i] * gain, r = right[i] * gain;
        out[2 * i] = static_cast<std::int16_t>(l < 0 ? l - 0.5f : l + 0.5f);
        out[2 * i + 1] = static_cast<std::int16_t>(r < 0 ? r - 0.5f : r + 0.5f);
    }
    sampleRate = song.rate;
    channels = 2;
    return true;
}

double songLength(const std::string& path, std::string& error) {
    Song song;
    if (!parseSong(path, song, false, error)) return -1;
    return song.seconds();
}

}  // namespace ot
