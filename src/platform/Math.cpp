/*
 * Euler degrees become quaternions and come back; the rightmost factor acts first, and the YXZ
 * extraction has to match the order of that product.
 */
#include "Math.hpp"

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/euler_angles.hpp>

namespace ot {

Quat eulerToQuat(Vec3 d) {
    const Vec3 r = glm::radians(d);
    return glm::angleAxis(r.y, Vec3(0, 1, 0)) * glm::angleAxis(r.x, Vec3(1, 0, 0)) * glm::angleAxis(r.z, Vec3(0, 0, 1));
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
