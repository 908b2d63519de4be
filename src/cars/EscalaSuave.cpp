#include "cars/EscalaSuave.hpp"

#include <cmath>

OT_COMPONENT(EscalaSuave)

namespace {
// The middles of the depth table's steps, nearest last.
constexpr int kCount = 8;
constexpr float kZ[kCount] = {5.5f, 4.5f, 3.5f, 2.5f, 1.5f, 0.0f, -2.0f, -3.5f};
constexpr float kScale[kCount] = {0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f};

// The value at depth z on the broken line through (kZ[i], value(i)).
template <class Get> float along(float z, Get value) {
    if (z >= kZ[0]) return value(0);
    for (int i = 1; i < kCount; ++i)
        if (z >= kZ[i]) {
            const float t = (kZ[i - 1] - z) / (kZ[i - 1] - kZ[i]);
            return value(i - 1) + (value(i) - value(i - 1)) * t;
        }
    return value(kCount - 1);
}
}  // namespace

float EscalaSuave::scaleAt(float z) {
    return along(z, [](int i) { return kScale[i]; });
}
float EscalaSuave::heightAt(float z, const std::vector<float>& heights) {
    if (heights.size() < kCount) return 0;
    return along(z, [&](int i) { return heights[static_cast<size_t>(i)]; });
}

void EscalaSuave::place() {
    if (!opCar || !corpo) return;
    const ot::Vec3 p = opCar->position();
    const float stepped = opCar->scale().x;
    if (!(stepped > 0)) return;
    // Beyond the table's far end the template's own size stands, as it does for the node.
    if (p.z >= 6.0f) {
        corpo->setScale({1, 1, 1});
        corpo->setLocalPosition({0, 0, 0});
        return;
    }
    const float k = scaleAt(p.z) / stepped;
    corpo->setScale({k, k, k});
    const float y = alturas.size() >= 8 ? heightAt(p.z, alturas) : p.y;
    corpo->setLocalPosition({0, (y - p.y) / stepped, 0});
}
