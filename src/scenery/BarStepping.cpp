/*
 * Works out where an object stands beside a bar and which bar it takes next. The caller keeps the
 * index, places its object first and then stores what stepBar returns.
 */
#include "scenery/BarStepping.hpp"

#include "platform/Node.hpp"

namespace scenery {

int stepBar(int n, float v) {
    if (n >= kFarBar) n = 0;
    if (v >= 0) {
        if (n <= 0) n = kFarBar;
        // The promotion to double is deliberate: it decides which side of the two lowest
        // thresholds a speed of exactly 0.02f or 0.1f falls on.
        const double vd = static_cast<double>(v);
        // The steps add up: from bar 40 at speed 0.3 the index goes 39, 38, 36. A wrap does not
        // end the stepping, so bar 3 goes 2, then 79, then 77. Below 0.1 there is no wrap here,
        // and bar 1 returns 0.
        if (vd >= 0.02) n = n - 1;
        if (vd >= 0.1) {
            n = n - 1;
            if (n <= 1) n = kFarBar;
        }
        if (v >= 0.25f) {
            n = n - 2;
            if (n <= 1) n = kFarBar;
        }
        if (v >= 0.5f) {
            n = n - 3;
            if (n <= 2) n = kFarBar;
        }
        if (v >= 0.75f) {
            n = n - 4;
            if (n <= 2) n = kFarBar;
        }
        if (v >= 1.0f) {
            n = n - 5;
            if (n <= 3) n = kFarBar;
        }
    } else {
        // Any negative speed moves one bar away.
        n = n + 1;
    }
    return n;
}

ot::Vec3 besideBar(const ot::Node& bar, float pos, float altura) {
    const ot::Vec3 b = bar.position();
    const float w = bar.scale().x;
    return {b.x + w * pos, b.y + altura, b.z};
}

ot::Node* barAt(const std::vector<ot::Node*>& line, int n) {
    if (n < 0 || n >= static_cast<int>(line.size())) return nullptr;
    return line[static_cast<std::size_t>(n)];
}

void placePair(const std::vector<ot::Node*>& line, int n, ot::Node* c1, ot::Node* c2, float pos, float altura) {
    ot::Node* bar = barAt(line, n);
    if (!bar) return;
    if (c1) c1->setPosition(besideBar(*bar, pos, altura));
    if (c2) c2->setPosition(besideBar(*bar, -pos, altura));
}

}  // namespace scenery
