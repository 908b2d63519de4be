// Roadside objects ride the road strip by bar index: each frame an object takes the position
// of its bar and then moves its index towards the camera by a number of bars that grows in
// steps with the speed, wrapping to the far end. Shared by the race's road-edge pairs, the
// snow scenery and the options screen's test pairs, so all of them rush past alike.
#pragma once

#include "platform/Math.hpp"

#include <vector>

namespace ot {
class Node;
}

namespace scenery {

constexpr int kFarBar = 79;

// One frame of stepping for the bar index n at speed v (an amount per frame, as the track
// keeps it). The two lowest thresholds are compared in double precision against the
// single-precision speed: a speed of 0.02f lies below 0.02, a speed of 0.1f reaches 0.1.
int stepBar(int n, float v);

// The point beside bar node `bar`: `pos` bar widths (the bar's local x scale) to its right
// (left for a negative pos), `altura` above it, at its depth.
ot::Vec3 besideBar(const ot::Node& bar, float pos, float altura);

// The bar node n of a strip, or nullptr when n is not an index of it (a scene mistake).
ot::Node* barAt(const std::vector<ot::Node*>& line, int n);

// A road-edge pair: c1 at +pos, its mirror c2 at -pos of bar n. Missing nodes are skipped.
void placePair(const std::vector<ot::Node*>& line, int n, ot::Node* c1, ot::Node* c2, float pos, float altura);

}  // namespace scenery
