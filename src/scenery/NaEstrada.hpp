// Where a point beside the road lies at any depth, between the bars: the strip's bars are
// placed every frame (bent in curves), and whatever slides smoothly along the road (kerbs,
// ground bands, roadside decoration) reads its place from the two bars around it.
#pragma once

#include "platform/Math.hpp"

#include <vector>

namespace ot {
class Node;
}

namespace scenery {

struct NaEstrada {
    ot::Vec3 p{0};  // the point `pos` bar widths beside the centre line, on the road's surface
    float largura = 0;  // the bar width there (the bar node's local x scale)
};

// The strip between its first and its last bar; before the first bar the road carries on as
// the first two bars lead (the apron under the camera). False when the strip is unusable.
struct Faixa {
    explicit Faixa(const std::vector<ot::Node*>& line);
    bool ok() const { return ok_; }
    float z0() const { return z0_; }  // depth of the first bar
    float z1() const { return z1_; }  // depth of the last bar
    NaEstrada at(float z, float pos) const;

private:
    const std::vector<ot::Node*>& line_;
    float z0_ = 0, z1_ = 0, step_ = 0;
    bool ok_ = false;
};

}  // namespace scenery
