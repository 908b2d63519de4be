// Sound effects, mono 16-bit at 24 kHz. At this rate 1/60 s is exactly 400 samples, which
// matters for the clips that the game restarts from their beginning every frame while a
// condition holds (brake, grass, passing, intro): their steady part is periodic in 400
// samples after a 3 ms fade-in, and the file marks that part as a loop, so the player can
// turn a restart of a clip that is already playing into a jump back by whole periods, which
// is not heard. After the last restart they play out into a natural tail.
// Every clip is mastered without DC, with short fades at both ends (the engine loop has no
// ends), to a fixed peak below -1 dBFS.
#include "Gen.hpp"

#include <algorithm>
#include <cmath>

namespace ag {

namespace {

constexpr int kRate = 24000;
constexpr int kFrame = kRate / 60;  // one frame of the game at 60 Hz
constexpr float kTwoPi = 6.28318531f;
constexpr float kPi = 3.14159265f;

std::vector<float> silence(float seconds) { return std::vector<float>(static_cast<size_t>(seconds * kRate), 0.0f); }

constexpr int kFadeIn = kRate * 3 / 1000;  // 3 ms: no click at the start
constexpr int kFadeOut = kRate * 6 / 1000;  // 6 ms

void master(Sound& s, float peakDb, bool loop = false) {
    const int n = static_cast<int>(s.samples.size());
    double sum = 0;
    for (float v : s.samples) sum += v;
    const float mean = n ? static_cast<float>(sum / n) : 0.0f;
    for (float& v : s.samples) v -= mean;
    if (!loop)
        for (int i = 0; i < n; ++i) {
            float g = 1;
            if (i < kFadeIn) g *= 0.5f - 0.5f * std::cos(kPi * i / kFadeIn);
            if (i >= n - kFadeOut) g *= 0.5f - 0.5f * std::cos(kPi * (n - 1 - i) / kFadeOut);
            s.samples[i] *= g;
        }
    float peak = 0;
    for (float v : s.samples) peak = std::max(peak, std::fabs(v));
    const float target = std::pow(10.0f, peakDb / 20.0f);
    if (peak > 0)
        for (float& v : s.samples) v *= target / peak;
}

// One period of 1/60 s built from harmonics of 60 Hz: amplitude per harmonic k (1-based).
template <class Amp> std::vector<float> cycle(int maxK, Rng& rng, Amp amp) {
    std::vector<float> c(kFrame, 0.0f);
    for (int k = 1; k <= maxK; ++k) {
        const float a = amp(k);
        if (a == 0) continue;
        const float ph = rng.uniform() * kTwoPi;
        for (int i = 0; i < kFrame; ++i) c[i] += a * std::sin(kTwoPi * k * i / kFrame + ph);
    }
    return c;
}

// A restarted clip: the cycle held for `hold` seconds, then a tail where `tail(t, i)` gives the
// sample at tail time t (seconds) and absolute index i.
template <class Tail>
Sound restarted(const std::string& name, const std::vector<float>& cyc, float hold, float tailSeconds, Tail tail) {
    Sound s{name, kRate, {}};
    const int holdN = static_cast<int>(hold * kRate) / kFrame * kFrame;
    const int tailN = static_cast<int>(tailSeconds * kRate);
    for (int i = 0; i < holdN; ++i) s.samples.push_back(cyc[i % kFrame]);
    for (int i = 0; i < tailN; ++i) s.samples.push_back(tail(static_cast<float>(i) / kRate, holdN + i));
    // The first period holds the fade-in; from there on every period is the same.
    s.loopStart = kFrame;
    s.loopEnd = holdN;
    return s;
}

float fadeOut(float t, float len) { return t >= len ? 0.0f : std::pow(1.0f - t / len, 1.6f); }

// A firing pulse's tail dies away over the last quarter of its span: cut short, it would step.
float pulseTail(int i, int span) {
    const int from = span * 3 / 4;
    return i < from ? 1.0f
                    : 0.5f + 0.5f * std::cos(kPi * static_cast<float>(i - from) / static_cast<float>(span - from));
}

// Engine: a 4-stroke firing pulse train with two body resonances, rendered into a circular
// buffer of whole firing periods so the loop is seamless. The loop is long (1.6 s) and each
// firing differs a little, with two slow swells through it, so a steady speed never sounds
// like one frozen cycle.
Sound engine() {
    Sound s{"engine", kRate, {}};
    const int period = kFrame;  // 60 Hz firing at pitch 1; the game bends it 0.8..2.2
    const int cycles = 96;
    const int n = period * cycles;
    s.samples.assign(n, 0.0f);
    Rng rng(11);
    for (int c = 0; c < cycles; ++c) {
        const float u = static_cast<float>(c) / cycles;
        const float swell = 1.0f + 0.07f * std::sin(kTwoPi * 2 * u) + 0.05f * std::sin(kTwoPi * 5 * u + 1.0f);
        const float a = (0.85f + 0.3f * rng.uniform()) * swell;
        const int start = c * period + rng.below(6);
        // The combustion's crack: noise, smoothed so that played high its single samples do
        // not step, rising over a millisecond.
        float crack = 0;
        for (int i = 0; i < period * 2; ++i) {
            const float t = static_cast<float>(i) / kRate;
            crack += 0.25f * ((rng.uniform() * 2 - 1) - crack);
            const float rise = std::min(1.0f, t / 0.001f);
            const float v = a * (0.9f * std::exp(-t * 90.0f) * std::sin(kTwoPi * 180.0f * t) +
                                 0.45f * std::exp(-t * 160.0f) * std::sin(kTwoPi * 520.0f * t) +
                                 0.35f * rise * std::exp(-t * 400.0f) * crack);
            s.samples[(start + i) % n] += v * pulseTail(i, period * 2);
        }
    }
    // Fundamental and second harmonic give the body of the note.
    for (int i = 0; i < n; ++i) {
        const float p = kTwoPi * static_cast<float>(i % period) / period;
        s.samples[i] += 0.35f * std::sin(p) + 0.2f * std::sin(2 * p + 0.7f);
    }
    master(s, -4.0f, true);
    return s;
}

// The engine's second layer, under load: the intake's rasp and the exhaust's roar, a band of
// noise that each firing lets through, over the firing's upper harmonics. It follows the
// engine's pitch (60 Hz at pitch 1, whole periods in the loop) and the throttle sets its level.
Sound engineLoad() {
    Sound s{"engine_load", kRate, {}};
    const int period = kFrame, cycles = 96, n = period * cycles;
    s.samples.assign(n, 0.0f);
    Rng rng(13);
    // Noise through a resonator at about 900 Hz, run twice round the loop so its state wraps.
    std::vector<float> noise(n);
    for (float& v : noise) v = rng.uniform() * 2 - 1;
    const float f0 = 900.0f, q = 1.6f, w0 = kTwoPi * f0 / kRate, alpha = std::sin(w0) / (2 * q);
    const float b0 = alpha / (1 + alpha), a1 = -2 * std::cos(w0) / (1 + alpha), a2 = (1 - alpha) / (1 + alpha);
    float y1 = 0, y2 = 0, x2 = 0, x1 = 0;
    std::vector<float> band(n);
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < n; ++i) {
            const float x = noise[i];
            const float y = b0 * x - b0 * x2 - a1 * y1 - a2 * y2;
            x2 = x1, x1 = x, y2 = y1, y1 = y;
            band[i] = y;
        }
    std::vector<float> gains(cycles);
    for (int c = 0; c < cycles; ++c) gains[c] = 0.7f + 0.6f * rng.uniform();
    for (int i = 0; i < n; ++i) {
        const int c = i / period;
        const float ph = static_cast<float>(i % period) / period;
        // Each firing opens the band and lets it fall back; the gain glides from one firing to
        // the next, so no firing starts with a step.
        const float g = gains[c] + (gains[(c + 1) % cycles] - gains[c]) * ph;
        const float open = 0.25f + 0.75f * std::exp(-ph * 5.0f) * (1.0f - std::exp(-ph * 60.0f));
        const float p = kTwoPi * ph;
        const float harmonics = 0.30f * std::sin(2 * p) + 0.22f * std::sin(3 * p + 0.4f) +
                                0.16f * std::sin(4 * p + 1.1f) + 0.10f * std::sin(6 * p + 2.0f) +
                                0.06f * std::sin(8 * p + 0.3f);
        s.samples[i] = g * (1.4f * open * band[i] + harmonics);
    }
    master(s, -6.0f, true);
    return s;
}

Sound engineStop() {
    Sound s{"engine_stop", kRate, {}};
    const float len = 1.3f;
    const int n = static_cast<int>(len * kRate);
    Rng rng(12);
    float phase = 0, next = 0;
    s.samples.assign(n + kRate / 4, 0.0f);
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float f = 60.0f * std::pow(0.2f, t / len);  // firing rate falls as the engine dies
        phase += f / kRate;
        if (phase >= next) {
            next += 1.0f;
            const float a = (1.0f - t / len) * (0.8f + 0.4f * rng.uniform());
            for (int k = 0; k < kFrame * 2 && i + k < n + kRate / 4; ++k) {
                const float tt = static_cast<float>(k) / kRate;
                s.samples[i + k] += a * pulseTail(k, kFrame * 2) *
                                    (std::exp(-tt * 70.0f) * std::sin(kTwoPi * 160.0f * tt) +
                                     0.4f * std::exp(-tt * 140.0f) * std::sin(kTwoPi * 480.0f * tt));
            }
        }
    }
    // Final shudder of the block.
    for (int k = 0; k < kRate / 4; ++k) {
        const float tt = static_cast<float>(k) / kRate;
        s.samples[n - kRate / 8 + k] += 0.5f * std::exp(-tt * 25.0f) * std::sin(kTwoPi * 55.0f * tt);
    }
    master(s, -4.0f);
    return s;
}

Sound brake() {
    Rng rng(21);
    // Squeal at 2.4 kHz (harmonic 40 of 60 Hz) with its overtones and a little tyre hiss.
    auto amp = [](int k) {
        if (k == 40) return 1.0f;
        if (k == 80) return 0.35f;
        if (k == 41 || k == 39) return 0.18f;
        if (k == 120) return 0.12f;
        if (k >= 60 && k <= 180) return 0.025f;
        return 0.0f;
    };
    const std::vector<float> cyc = cycle(180, rng, amp);
    Sound s = restarted("brake", cyc, 0.35f, 0.3f, [&](float t, int i) { return fadeOut(t, 0.3f) * cyc[i % kFrame]; });
    master(s, -6.0f);
    return s;
}

Sound grass() {
    Rng rng(31);
    auto amp = [&](int k) { return k > 40 ? 0.0f : (k < 4 ? 1.0f : 3.0f / k) * (0.6f + 0.8f * rng.uniform()); };
    const std::vector<float> cyc = cycle(40, rng, amp);
    Sound s = restarted("grass", cyc, 0.3f, 0.25f, [&](float t, int i) { return fadeOut(t, 0.25f) * cyc[i % kFrame]; });
    master(s, -5.0f);
    return s;
}

// Passing rush: a band of 60 Hz harmonics held, then a Doppler-like fading sweep.
Sound passing(const std::string& name, int lowK, int highK, float sweep, std::uint32_t seed) {
    Rng rng(seed);
    auto amp = [&](int k) {
        if (k < lowK || k > highK) return 0.0f;
        const float mid = 0.5f * (lowK + highK), w = 0.5f * (highK - lowK);
        const float x = (k - mid) / w;
        return (1.0f - x * x) * (0.5f + rng.uniform());
    };
    const std::vector<float> cyc = cycle(highK, rng, amp);
    const float tailLen = 0.6f;
    Sound s = restarted(name, cyc, 0.25f, tailLen, [&](float t, int i) {
        // Read the held cycle at a gliding speed: the pitch drops (or rises) as the car leaves.
        const float speed = std::pow(sweep, t / tailLen);
        const float pos = static_cast<float>(i) + kRate * (speed - 1.0f) * t * 0.5f;
        const float wrapped = std::fmod(pos, static_cast<float>(kFrame));
        const int a = static_cast<int>(wrapped) % kFrame;
        const float f = wrapped - std::floor(wrapped);
        const float v = cyc[a] * (1 - f) + cyc[(a + 1) % kFrame] * f;
        return fadeOut(t, tailLen) * v;
    });
    master(s, -5.0f);
    return s;
}

Sound introPass() {
    Rng rng(41);
    // Engine roar at full revs: firing at 120 Hz with a rich harmonic stack.
    auto amp = [](int k) { return (k % 2 == 0) ? 1.6f / std::pow(k / 2.0f, 0.9f) : (k < 12 ? 0.15f : 0.0f); };
    const std::vector<float> cyc = cycle(60, rng, amp);
    Sound s = restarted("intro_pass", cyc, 0.3f, 0.8f, [&](float t, int i) {
        const float speed = std::pow(0.7f, t / 0.8f);
        const float pos = static_cast<float>(i) + kRate * (speed - 1.0f) * t * 0.5f;
        const float wrapped = std::fmod(pos, static_cast<float>(kFrame));
        const int a = static_cast<int>(wrapped) % kFrame;
        return fadeOut(t, 0.8f) * cyc[a];
    });
    master(s, -3.0f);
    return s;
}

Sound introArrive() {
    Rng rng(42);
    auto amp = [](int k) { return k == 1 ? 1.0f : k == 2 ? 0.8f : k <= 12 ? 0.5f / k : 0.0f; };
    const std::vector<float> cyc = cycle(12, rng, amp);
    Sound s = restarted("intro_arrive", cyc, 0.3f, 1.2f,
                        [&](float t, int i) { return std::exp(-t * 3.5f) * fadeOut(t, 1.2f) * cyc[i % kFrame]; });
    master(s, -3.0f);
    return s;
}

// Crash: body thump, metal crunch and, for the harder ones, ringing debris.
Sound crash(const std::string& name, float power, std::uint32_t seed) {
    Sound s{name, kRate, silence(0.4f + 0.9f * power)};
    Rng rng(seed);
    const int n = static_cast<int>(s.samples.size());
    float lp = 0, lp2 = 0;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float thumpF = 50.0f + 90.0f * std::exp(-t * 20.0f);
        const float thump = std::exp(-t * (14.0f - 6.0f * power)) * std::sin(kTwoPi * thumpF * t);
        const float nz = rng.uniform() * 2 - 1;
        lp += (0.25f + 0.3f * power) * (nz - lp);
        lp2 += 0.05f * (nz - lp2);
        const float crunch = std::exp(-t * (9.0f - 5.0f * power)) * (lp * 1.2f + lp2 * 2.0f) *
                             (0.6f + 0.4f * std::sin(kTwoPi * 23.0f * t));
        s.samples[i] = thump * (0.8f + 0.5f * power) + crunch * (0.5f + power);
    }
    // Metal rings: inharmonic partials struck at a few moments.
    const int hits = 1 + static_cast<int>(power * 5);
    for (int h = 0; h < hits; ++h) {
        const int start = h == 0 ? 0 : static_cast<int>(rng.range(0.05f, 0.25f + 0.4f * power) * kRate);
        const float base = rng.range(900.0f, 2200.0f), a = h == 0 ? 0.35f : rng.range(0.1f, 0.3f);
        for (int i = 0; start + i < n; ++i) {
            const float t = static_cast<float>(i) / kRate;
            const float env = a * std::exp(-t * 12.0f);
            if (env < 1e-4f) break;
            s.samples[start + i] += env * (std::sin(kTwoPi * base * t) + 0.6f * std::sin(kTwoPi * base * 2.76f * t) +
                                           0.4f * std::sin(kTwoPi * base * 5.4f * t));
        }
    }
    // Squeeze the peaks so the body of the crash stands above the engine, not just its first
    // transient: harder crashes are driven harder.
    float peak = 0;
    for (float v : s.samples) peak = std::max(peak, std::fabs(v));
    const float drive = 4.0f + 10.0f * power;
    if (peak > 0)
        for (float& v : s.samples) v = std::tanh(drive * v / peak) / std::tanh(drive);
    master(s, -1.2f - 2.0f * (1.0f - power));
    return s;
}

// A pulse tone (duty `duty`) built from its harmonics below 5 kHz only, so its edges do not
// alias, softened with its fundamental; 2.5 ms raised-cosine ramps at both ends.
void toneInto(std::vector<float>& out, float start, float len, float freq, float amp, float duty = 0.5f,
              float decay = 0.0f) {
    const int s0 = static_cast<int>(start * kRate), n = static_cast<int>(len * kRate);
    if (s0 + n > static_cast<int>(out.size())) out.resize(s0 + n, 0.0f);
    const int ramp = kRate * 25 / 10000;
    const int top = std::max(1, static_cast<int>(5000.0f / freq));
    std::vector<float> coef(static_cast<size_t>(top) + 1, 0.0f);
    for (int k = 1; k <= top; ++k) coef[k] = 4.0f / (kPi * k) * std::sin(kPi * k * duty);
    for (int i = 0; i < n; ++i) {
        const float phase = freq * static_cast<float>(i) / kRate;
        float pulse = 0;
        for (int k = 1; k <= top; ++k) pulse += coef[k] * std::cos(kTwoPi * k * (phase - duty * 0.5f));
        float v = 0.6f * pulse + 0.4f * std::sin(kTwoPi * phase);
        float env = amp * std::exp(-decay * i / kRate);
        if (i < ramp) env *= 0.5f - 0.5f * std::cos(kPi * i / ramp);
        if (i > n - ramp) env *= 0.5f - 0.5f * std::cos(kPi * (n - i) / ramp);
        out[s0 + i] += v * env;
    }
}

Sound beep() {
    Sound s{"beep", kRate, {}};
    toneInto(s.samples, 0.0f, 0.16f, 1320.0f, 1.0f, 0.5f, 2.0f);
    master(s, -4.0f);
    return s;
}

Sound flagFanfare() {
    Sound s{"flag", kRate, {}};
    // G major call: G C E G, then a held C with a fifth under it.
    const float q = 0.12f;
    const float notes[][3] = {{0, 392.0f, 1},  {1, 523.25f, 1}, {2, 659.25f, 1}, {3, 783.99f, 2},
                              {5, 659.25f, 1}, {6, 783.99f, 1}, {7, 1046.5f, 6}};
    for (const auto& n : notes) {
        toneInto(s.samples, n[0] * q, n[2] * q * 0.95f, n[1], 0.6f, 0.25f, 1.5f);
        toneInto(s.samples, n[0] * q, n[2] * q * 0.95f, n[1] / 2, 0.35f, 0.5f, 1.5f);
    }
    toneInto(s.samples, 7 * q, 6 * q, 523.25f, 0.3f, 0.5f, 1.0f);
    toneInto(s.samples, 7 * q, 6 * q, 392.0f, 0.25f, 0.5f, 1.0f);
    master(s, -2.0f);
    return s;
}

Sound click(const std::string& name, float freq, float len, float noiseAmt, std::uint32_t seed, float db) {
    Sound s{name, kRate, silence(len)};
    Rng rng(seed);
    const int n = static_cast<int>(s.samples.size());
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float env =
            std::exp(-t * 6.0f / len) * (i < 24 ? i / 24.0f : 1.0f) * (i > n - 24 ? (n - i) / 24.0f : 1.0f);
        s.samples[i] = env * (std::sin(kTwoPi * freq * t * (1.0f + 0.5f * std::exp(-t * 80.0f))) +
                              noiseAmt * (rng.uniform() * 2 - 1) * std::exp(-t * 300.0f));
    }
    master(s, db);
    return s;
}

}  // namespace

void makeSounds(std::vector<Sound>& out) {
    out.push_back(engine());
    out.push_back(engineLoad());
    out.push_back(engineStop());
    out.push_back(brake());
    out.push_back(grass());
    out.push_back(crash("crash_light", 0.2f, 51));
    out.push_back(crash("crash_medium", 0.55f, 52));
    out.push_back(crash("crash_heavy", 1.0f, 53));
    out.push_back(passing("pass_fwd", 8, 30, 0.65f, 61));
    out.push_back(passing("pass_rev", 3, 14, 1.35f, 62));
    out.push_back(beep());
    out.push_back(flagFanfare());
    out.push_back(introPass());
    out.push_back(introArrive());
    out.push_back(click("btn_over", 1800.0f, 0.05f, 0.2f, 71, -8.0f));
    out.push_back(click("btn_down", 700.0f, 0.06f, 0.8f, 72, -5.0f));
    out.push_back(click("btn_up", 1100.0f, 0.05f, 0.5f, 73, -6.0f));
}

}  // namespace ag
