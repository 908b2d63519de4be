#include "Math.hpp"

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/euler_angles.hpp>

#include <cmath>

namespace ot {

// glm::angleAxis, but a turn by zero (most Euler triples turn about one axis only) skips the
// sine and cosine: sin(±0) is ±0 and cos(±0) is 1, so the result is the same to the bit.
static Quat turnAbout(float a, Vec3 axis) {
    const float h = a * 0.5f;
    if (h == 0) return Quat(1.0f, axis * h);
    return glm::angleAxis(a, axis);
}

Quat eulerToQuat(Vec3 d) {
    const Vec3 r = glm::radians(d);
    // A yaw alone (pitch and roll +0, as the road's pieces and the cars turn): the product of the
    // three turns worked out by hand. Its w is the yaw's cosine (never 0 in floats) and its y the
    // sine; the two +0 turns leave x and z +0 and a zero sine +0, whatever the signs of the zeros.
    if (std::signbit(d.x) == false && d.x == 0 && std::signbit(d.z) == false && d.z == 0 && std::isfinite(d.y)) {
        const Quat y = glm::angleAxis(r.y, Vec3(0, 1, 0));
        return Quat(y.w, 0.0f, y.y == 0 ? 0.0f : y.y, 0.0f);
    }
    return turnAbout(r.y, Vec3(0, 1, 0)) * turnAbout(r.x, Vec3(1, 0, 0)) * turnAbout(r.z, Vec3(0, 0, 1));
}

static float wrap360(float a) {
    a = std::fmod(a, 360.0f);
    // fmod keeps the sign: -450 becomes -90, then 270.
    if (a < 0) a += 360.0f;
    if (a >= 359.9995f) a = 0;  // keep 360 - epsilon readable as 0
    return a;
}

Vec3 quatToEuler(Quat q) {
    float y, x, z;
    glm::extractEulerAngleYXZ(glm::mat4_cast(q), y, x, z);
    return {wrap360(glm::degrees(x)), wrap360(glm::degrees(y)), wrap360(glm::degrees(z))};
}

}  // namespace ot
