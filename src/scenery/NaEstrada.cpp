#include "scenery/NaEstrada.hpp"

#include "platform/Node.hpp"

#include <algorithm>

namespace scenery {

Faixa::Faixa(const std::vector<ot::Node*>& line) : line_(line) {
    if (line.size() < 2 || !line.front() || !line.back()) return;
    z0_ = line.front()->position().z;
    z1_ = line.back()->position().z;
    step_ = (z1_ - z0_) / static_cast<float>(line.size() - 1);
    ok_ = step_ > 0;
}

NaEstrada Faixa::at(float z, float pos) const {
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

}  // namespace scenery
