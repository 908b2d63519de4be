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

// Rounding to nearest with halves to even (default rounding mode).
inline float roundHalfEven(float v) { return std::nearbyint(v); }
inline double roundHalfEven(double v) { return std::nearbyint(v); }
inline int roundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }

// Cosine of an angle in radians, single precision.
inline float cosRad(float radians) { return std::cos(radians); }

}  // namespace ot
