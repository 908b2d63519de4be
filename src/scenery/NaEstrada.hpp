// Where a point beside the road lies at any depth, between the bars: the strip's bars are
// placed every frame (bent in curves), and whatever slides smoothly along the road (kerbs,
// ground bands, roadside decoration) reads its place from the two bars around it.
#pragma once

#include "platform/Math.hpp"
#include "platform/Node.hpp"

#include <algorithm>
#include <cstddef>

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
    // Inline: the stripes and the decoration ask it a few hundred times a frame.
    NaEstrada at(float z, float pos) const {
        if (!ok_) return {{0, 0, z}, 0};
        const float f = (z - z0_) / step_;
        // Before the first bar the first pair of bars is carried on; past the last, the last pair.
        std::size_t k = f > 0 ? static_cast<std::size_t>(f) : 0;
        if (k >= line_.size() - 1) k = line_.size() - 2;
        const ot::Node* a = line_[k];
        const ot::Node* b = line_[k + 1];
        if (!a || !b) return {{0, 0, z}, 0};
        const float t = std::min(f - static_cast<float>(k), 1.0f);
        const ot::Vec3 pa = a->position(), pb = b->position();
        const float w = std::max(0.0f, a->scale().x + (b->scale().x - a->scale().x) * t);
        return {{pa.x + (pb.x - pa.x) * t + w * pos, pa.y + (pb.y - pa.y) * t, z}, w};
    }

    // As at(), but before the first bar the road carries on straight where the first bar lies,
    // widening towards the camera as the first two bars lead: the apron under the camera.
    NaEstrada atApron(float z, float pos) const {
        NaEstrada n = at(z, pos);
        if (ok_ && z < z0_ && line_.front()) n.p.x = line_.front()->position().x + n.largura * pos;
        return n;
    }

private:
    const std::vector<ot::Node*>& line_;
    float z0_ = 0, z1_ = 0, step_ = 0;
    bool ok_ = false;
};

}  // namespace scenery
