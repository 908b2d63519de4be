// Vectors, colours, rectangles and the two numeric helpers the game rules use.
#pragma once

#define GLM_FORCE_DEPTH_ZERO_TO_ONE_OFF
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace ot {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// Red, green, blue, alpha, each 0 to 1.
using Color = glm::vec4;

// Screen rectangle in pixels: x, y, width, height, origin at the top-left corner.
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Rect&) const = default;
};

// Rotation from Euler angles in degrees: about z, then x, then y.
Quat eulerToQuat(Vec3 degrees);
// Inverse of eulerToQuat, each angle in [0, 360).
Vec3 quatToEuler(Quat q);
// The turn about y that points +z along (dx, 0, dz) whose length is len, without an arc tangent
// or a sine: the half-angle quaternion (cos, sin) is (len + dz, dx) scaled to one, or, where dz
// is negative and len + dz would lose its digits, (|dx|, len - dz with dx's sign). The road's
// pieces are laid many a frame, each along its own chord.
inline Quat yawToward(float dx, float dz, float len) {
    if (dz >= 0) {
        const float w = len + dz;
        if (!(w > 0)) return Quat(1.0f, 0.0f, 0.0f, 0.0f);  // no direction: no turn, as atan2(0, 0)
        const float inv = 1.0f / std::sqrt(2.0f * len * w);
        return Quat(w * inv, 0.0f, dx * inv, 0.0f);
    }
    const float y = len - dz;
    const float inv = 1.0f / std::sqrt(2.0f * len * y);
    return Quat(std::abs(dx) * inv, 0.0f, std::copysign(y, dx) * inv, 0.0f);
}
inline Quat yawToward(float dx, float dz) { return yawToward(dx, dz, std::sqrt(dx * dx + dz * dz)); }

// Rounding to nearest with halves to even (default rounding mode).
inline float roundHalfEven(float v) { return std::nearbyint(v); }
inline double roundHalfEven(double v) { return std::nearbyint(v); }
inline int roundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }

// Cosine of an angle in radians, single precision.
inline float cosRad(float radians) { return std::cos(radians); }

}  // namespace ot
