// A box placed in the world: centre, unit axes and half extents along them.
#pragma once

#include "Math.hpp"

namespace ot {

struct PlacedBox {
    Vec3 c{0};
    Vec3 axis[3] = {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)};
    Vec3 half{0};
    float radius = 0;  // of a sphere round the box
};

}  // namespace ot
