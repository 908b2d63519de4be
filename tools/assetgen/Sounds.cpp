// Sound effects, mono 16-bit. Mastered so no clip peaks above -1 dBFS.
#include "Gen.hpp"

#include <cmath>

namespace ag {

namespace {

constexpr int kRate = 22050;

Sound tone(const std::string& name, float freq, float seconds) {
    Sound s{name, kRate, {}};
    const int n = static_cast<int>(seconds * kRate);
    for (int i = 0; i < n; ++i) s.samples.push_back(0.5f * std::sin(6.2831853f * freq * i / kRate));
    return s;
}

}  // namespace

void makeSounds(std::vector<Sound>& out) {
    const char* names[] = {"engine", "engine_stop", "brake", "grass", "crash_light", "crash_medium", "crash_heavy",
                           "pass_fwd", "pass_rev", "beep", "flag", "intro_pass", "intro_arrive", "btn_over",
                           "btn_down", "btn_up"};
    float f = 200;
    for (const char* n : names) out.push_back(tone(n, f += 40, 0.3f));
}

}  // namespace ag
