// Opponent-car rules shared by the race traffic and the options test traffic: lane draw,
// the bar under a car, the sideways position by lane, the depth table (heights given by the
// caller), the yaw and the light modes of the switchable parts.
#pragma once

#include "platform/Math.hpp"

#include <string_view>
#include <vector>

namespace ot {
class Node;
class Random;
}  // namespace ot

namespace oppcore {

// Spawn depths and the depths at which a car leaves the strip.
constexpr float kAheadZ = 7.0f;
constexpr float kBehindZ = -5.23f;

// Lane draw (the first random draw of a new car): a slow player (speed <= 0.25) keeps new
// cars on the half of the road away from him: lanes -2, -1 when he is right of the centre
// (x > 0), lanes 1, 2 otherwise; a faster player gets any lane -2..2.
int drawLane(ot::Random& r, float playerVelo, float playerX);

// Sideways offset factor of a lane in bar widths: -3.1, -1.6, 0, 1.6, 3.1 (0 outside -2..2).
float laneFactor(int lane);

// Index i (0..78) of the bar pair with depth(bar i) < z < depth(bar i+1), both strict;
// `current` when none matches (exactly on a bar, before bar 0 or beyond the last pair).
int barUnder(const std::vector<ot::Node*>& line, float z, int current);

// The way a line along the road runs at depth z, in degrees of yaw (0 straight ahead): the line
// `across` bar widths from the centre (a lane's offset factor), from the bars round that depth.
// The road narrows ahead, so lines off the centre run in towards it.
// `hint`: the bar under z as last found (looked at first, the bars are many).
float roadHeading(const std::vector<ot::Node*>& line, float z, float across, int hint);
// How many bar widths from the road's centre x lies at depth z.
float acrossRoad(const std::vector<ot::Node*>& line, float z, float x, int hint);
// The bar pair round depth z as barUnder finds it, looked for first at `hint` and beside it;
// outside the strip the nearest end pair.
int barAround(const std::vector<ot::Node*>& line, float z, int hint);

// x of bar n plus its local x scale times the lane factor.
float laneX(const ot::Node& bar, int lane);
// The lane's x at depth z on bar n (the bar under z): between bar n and bar n + 1 by where z
// lies between them, so that a car moving in depth moves smoothly across in a bend instead of
// by a bar's step.
float laneXAt(const std::vector<ot::Node*>& line, int n, float z, int lane);

// Heights of the depth table, one per row: z < 6, 5, 4, 3, 2, 1, -1, -3.
struct DepthHeights {
    float h[8];
};
constexpr DepthHeights kRaceHeights{{-1.796f, -1.78f, -1.77f, -1.76f, -1.745f, -1.73f, -1.714f, -1.7f}};

// Depth table: every row that holds overwrites scale and posY, the last one wins. Returns
// false (scale and posY untouched) for z >= 6.
bool depthStep(float z, const DepthHeights& heights, float& scale, float& posY);

// Opponent yaw from the track yaw, the curve level and the spawner node's x.
float yaw(float trackYaw, int posC, float spawnerX);

// Light mode by name: "Normal", "FarolA", "FarolB", "FarolC" switch the renderers of the 13
// parts (index order 0..12); any other name changes nothing. Null nodes or nodes without a
// renderer are skipped.
void applyLightMode(const std::vector<ot::Node*>& parts, std::string_view mode);

// Net light mode of a race opponent in a scenery phase: the headlight looks in phases 13..15
// (lanes -2 and 2 "FarolA", lane 0 "FarolB", lanes -1 and 1 "FarolC"), otherwise "Normal".
const char* lightModeFor(int cenario, int lane);

// Colour by index 0..7 from c[0..7] (c1..c8); an index outside keeps `current`.
ot::Color pickColour(int corS, const ot::Color* const c[8], ot::Color current);

// Paint the renderer material colour of each node (null or renderer-less nodes skipped).
void paint(ot::Node* part, ot::Color cor);

}  // namespace oppcore
