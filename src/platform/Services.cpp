/*
 * Draws random numbers from one generator and keeps a log that can be read in batches.
 */
#include "Services.hpp"

#include <cstdio>

namespace ot {

int Random::range(int a, int b) {
    if (b <= a) return a;
    // With a = 3 and b = 7 the span is 4, so a draw of 10 gives 3 + 2 = 5.
    const std::uint32_t span = static_cast<std::uint32_t>(b - a);
    return a + static_cast<int>(gen_() % span);
}

float Random::range(float a, float b) {
    // Both ends reachable: 0 and 2^32 - 1 map onto a and b.
    const double u = static_cast<double>(gen_()) / 4294967295.0;
    return static_cast<float>(a + (static_cast<double>(b) - a) * u);
}

void Log::write(const std::string& line) {
    lines_.push_back(line);
    if (echo) std::fprintf(stderr, "%s\n", line.c_str());
}

std::vector<std::string> Log::takeNew() {
    // Copies from the taken_ mark on; lines_ itself keeps everything.
    std::vector<std::string> out(lines_.begin() + static_cast<long>(taken_), lines_.end());
    taken_ = lines_.size();
    return out;
}

}  // namespace ot
