#include "cars/EscalaSuave.hpp"

#include <cmath>

OT_COMPONENT(EscalaSuave)

namespace {
// The middles of the depth table's steps, nearest last.
struct Knot {
    float z, scale, y;
};
constexpr Knot kKnots[] = {{5.5f, 0.3f, -1.796f}, {4.5f, 0.4f, -1.78f},  {3.5f, 0.5f, -1.77f},
                           {2.5f, 0.6f, -1.76f},  {1.5f, 0.7f, -1.745f}, {0.0f, 0.8f, -1.73f},
                           {-2.0f, 0.9f, -1.714f}, {-3.5f, 1.0f, -1.7f}};
constexpr int kCount = sizeof kKnots / sizeof kKnots[0];

template <class Get>
float along(float z, Get get) {
    if (z >= kKnots[0].z) return get(kKnots[0]);
    for (int i = 1; i < kCount; ++i)
        if (z >= kKnots[i].z) {
            const float t = (kKnots[i - 1].z - z) / (kKnots[i - 1].z - kKnots[i].z);
            return get(kKnots[i - 1]) + (get(kKnots[i]) - get(kKnots[i - 1])) * t;
        }
    return get(kKnots[kCount - 1]);
}
}  // namespace

float EscalaSuave::scaleAt(float z) { return along(z, [](const Knot& k) { return k.scale; }); }
float EscalaSuave::heightAt(float z) { return along(z, [](const Knot& k) { return k.y; }); }

void EscalaSuave::update() {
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
    corpo->setLocalPosition({0, (heightAt(p.z) - p.y) / stepped, 0});
}
