/*
 * Stateless rules for opponent cars, worked out from the node positions and scales passed in at
 * each call. The road is a row of bars ordered by depth: barUnder and barAround turn a depth into
 * a bar pair, and the heading and sideways functions measure from that pair. A lane becomes an x
 * through laneFactor times the bar's x scale, so cars close in on the centre where bars are
 * narrower. The caller keeps the last index found and passes it back as the hint or fallback.
 */
#include "cars/OpponentCore.hpp"

#include "platform/Node.hpp"
#include "platform/SceneObject.hpp"
#include "platform/Services.hpp"
#include "platform/Verbs.hpp"

#include <algorithm>
#include <cmath>

namespace oppcore {

// The upper bound of range is exclusive: range(1, 3) gives 1 or 2, so a slow player never gets a
// new car in lane 0.
int drawLane(ot::Random& r, float playerVelo, float playerX) {
    if (playerVelo <= 0.25f) return playerX > 0 ? r.range(-2, 0) : r.range(1, 3);
    return r.range(-2, 3);
}

float laneFactor(int lane) {
    switch (lane) {
        case -2: return -3.1f;
        case -1: return -1.6f;
        case 1: return 1.6f;
        case 2: return 3.1f;
        default: return 0.0f;
    }
}

int barUnder(const std::vector<ot::Node*>& line, float z, int current) {
    int n = current;
    if (line.size() < 2) return n;
    const int last = static_cast<int>(line.size()) - 2;  // 78 with the 80 bars
    // The lowest bar pair around z: the first one found from the camera out, each bar's
    // depth read once.
    float za = line[0] ? line[0]->position().z : 0;
    for (int i = 0; i <= last; ++i) {
        const ot::Node* b = line[static_cast<size_t>(i) + 1];
        // A missing bar leaves za stale, but the next pair is then rejected by its own null check
        // before za is used again.
        if (!b) continue;
        const float zb = b->position().z;
        if (line[static_cast<size_t>(i)] && za < z && z < zb) return i;
        za = zb;
    }
    return n;
}

int barAround(const std::vector<ot::Node*>& line, float z, int hint) {
    const int last = static_cast<int>(line.size()) - 2;
    if (last < 0) return 0;
    // A car moves little between calls, so the hinted pair and two neighbours on either side are
    // tried before the full scan.
    for (int d : {0, 1, -1, 2, -2}) {
        const int i = hint + d;
        if (i < 0 || i > last || !line[static_cast<size_t>(i)] || !line[static_cast<size_t>(i) + 1]) continue;
        if (line[static_cast<size_t>(i)]->position().z < z && z < line[static_cast<size_t>(i) + 1]->position().z)
            return i;
    }
    // The last argument is the scan's fallback: pair 0 when z lies before the first bar, otherwise
    // the last pair.
    return barUnder(line, z, line[0] && z < line[0]->position().z ? 0 : last);
}

namespace {
// The heading of the line through bars n - 1 and n + 2.
float headingAtBar(const std::vector<ot::Node*>& line, int n, float across) {
    const int last = static_cast<int>(line.size()) - 1;
    // Spanning three intervals evens out single-bar kinks; at the ends the clamp shortens the
    // span, so n = 0 uses bars 0 and 2.
    const ot::Node* a = line[static_cast<size_t>(std::clamp(n - 1, 0, last))];
    const ot::Node* b = line[static_cast<size_t>(std::clamp(n + 2, 0, last))];
    if (!a || !b) return 0;
    const float dz = b->position().z - a->position().z;
    const float dx = b->position().x + across * b->scale().x - a->position().x - across * a->scale().x;
    // Written negated so that a NaN depth also gives 0.
    if (!(dz > 1e-6f)) return 0;
    return glm::degrees(std::atan2(dx, dz));
}
}  // namespace

float roadHeading(const std::vector<ot::Node*>& line, float z, float across, int hint) {
    if (line.size() < 4) return 0;
    const int n = barAround(line, z, hint);
    // Between the bar under z and the next, by depth: a car turns smoothly as it moves.
    const ot::Node* a = line[static_cast<size_t>(n)];
    const ot::Node* b = line[static_cast<size_t>(n) + 1];
    const float h0 = headingAtBar(line, n, across);
    if (!a || !b || !(b->position().z > a->position().z)) return h0;
    const float t = std::clamp((z - a->position().z) / (b->position().z - a->position().z), 0.0f, 1.0f);
    // With headings 4 and 8 and z a quarter of the way along, this gives 5 degrees.
    return h0 + (headingAtBar(line, n + 1, across) - h0) * t;
}

// The inverse of laneX on a single bar: with bar x 1 and scale 0.5, x 1.8 gives 1.6, the factor of
// lane 1.
float acrossRoad(const std::vector<ot::Node*>& line, float z, float x, int hint) {
    if (line.size() < 2) return 0;
    const ot::Node* bar = line[static_cast<size_t>(barAround(line, z, hint))];
    if (!bar || !(bar->scale().x > 1e-6f)) return 0;
    return (x - bar->position().x) / bar->scale().x;
}

float laneXAt(const std::vector<ot::Node*>& line, int n, float z, int lane) {
    if (n < 0 || static_cast<size_t>(n) >= line.size() || !line[static_cast<size_t>(n)]) return 0;
    const ot::Node& a = *line[static_cast<size_t>(n)];
    const float xa = laneX(a, lane);
    if (static_cast<size_t>(n) + 1 >= line.size() || !line[static_cast<size_t>(n) + 1]) return xa;
    const ot::Node& b = *line[static_cast<size_t>(n) + 1];
    const float za = a.position().z, zb = b.position().z;
    if (!(zb > za)) return xa;
    // The clamp keeps a z outside the pair from extrapolating; x 2 and 4 at depths 1 and 3 give
    // 2.5 at z 1.5.
    const float t = std::clamp((z - za) / (zb - za), 0.0f, 1.0f);
    return xa + (laneX(b, lane) - xa) * t;
}

float laneX(const ot::Node& bar, int lane) {
    if (lane == 0) return bar.position().x;
    return bar.position().x + bar.scale().x * laneFactor(lane);
}

bool depthStep(float z, const DepthHeights& heights, float& scale, float& posY) {
    static constexpr float kBelow[8] = {6, 5, 4, 3, 2, 1, -1, -3};
    static constexpr float kScale[8] = {0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f};
    bool any = false;
    // Limits fall row by row, so the tightest one that holds wins: z 2.5 passes 6, 5, 4 and 3 and
    // ends with scale 0.6.
    for (int i = 0; i < 8; ++i)
        if (z < kBelow[i]) {
            scale = kScale[i];
            posY = heights.h[i];
            any = true;
        }
    return any;
}

// A posC of 0 takes the second branch: trackYaw 2 gives -3, or -10 with the spawner left of 0.
float yaw(float trackYaw, int posC, float spawnerX) {
    if (posC < 0) return spawnerX < 0 ? trackYaw * 3.0f : trackYaw + 5.0f;
    return spawnerX < 0 ? trackYaw * -5.0f : trackYaw - 5.0f;
}

namespace {
// Which parts each mode shows, by index 0..12.
struct Mode {
    const char* name;
    bool on[13];
};
constexpr Mode kModes[] = {
    {"Normal", {1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1}},
    {"FarolA", {0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0}},
    {"FarolB", {0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0}},
    {"FarolC", {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0}},
};
}  // namespace

void applyLightMode(const std::vector<ot::Node*>& parts, std::string_view mode) {
    for (const Mode& m : kModes) {
        if (mode != m.name) continue;
        // Parts are switched off as well as on, so no earlier mode needs clearing; a short list is
        // allowed and parts past 13 stay untouched.
        for (size_t i = 0; i < 13 && i < parts.size(); ++i) {
            ot::Node* p = parts[i];
            ot::setVisible(p, m.on[i]);
        }
        return;
    }
}

const char* lightModeFor(int cenario, int lane) {
    if (cenario == 13 || cenario == 14 || cenario == 15) {
        const char* mode = "FarolA";
        if (lane == 0) mode = "FarolB";
        if (lane == 1 || lane == -1) mode = "FarolC";
        return mode;
    }
    return "Normal";
}

ot::Color pickColour(int corS, const ot::Color* const c[8], ot::Color current) {
    // A null entry also keeps the current colour.
    if (corS < 0 || corS > 7 || !c[corS]) return current;
    return *c[corS];
}

void paint(ot::Node* part, ot::Color cor) { ot::setColour(part, cor); }

}  // namespace oppcore
