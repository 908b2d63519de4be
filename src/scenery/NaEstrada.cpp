/*
 * Measures the strip from its end bars, taking the bars as evenly spaced; otherwise it stays not
 * ok.
 */
#include "scenery/NaEstrada.hpp"

namespace scenery {

Faixa::Faixa(const std::vector<ot::Node*>& line) : line_(line) {
    if (line.size() < 2 || !line.front() || !line.back()) return;
    z0_ = line.front()->position().z;
    z1_ = line.back()->position().z;
    step_ = (z1_ - z0_) / static_cast<float>(line.size() - 1);
    ok_ = step_ > 0;
}

}  // namespace scenery
