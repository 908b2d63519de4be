/*
 * Bends the road strip and does the speed, gear, pitch and side-push arithmetic of driving.
 * ColetaPts must fill p and layBars must fill pos before placeBars can shift a bar, because it
 * stops at the shorter of the two. The signed curve level posC ties the rest together: it picks
 * the offset column for the bars, the car's push and its yaw. Velo feeds the gears, the push and
 * Seno, which the pedals then use on the next frame. barUnder and roadHeading answer from a cache
 * of the bars that is refilled when the bars or their parent's move count change.
 */
#include "track/TrackCore.hpp"

#include "platform/Node.hpp"
#include "platform/SceneObject.hpp"
#include "cars/OpponentCore.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>

// One row per bar in order of rising depth, holding its x for levels 1 to 4 in x, y, z and w. One
// side is enough, since curveX negates it for the other: bar 79 stands at -19.08218 on level 4 and
// at 19.08218 on level -4.
const ot::Vec4 TrackCore::kCurvas[TrackCore::kBars] = {
    {-0.0577457f, -0.2420404f, -0.3563797f, -0.4173537f},  // 0
    {-0.08471131f, -0.2666871f, -0.3809839f, -0.4742945f},  // 1
    {-0.1099141f, -0.2780984f, -0.4000361f, -0.5207702f},  // 2
    {-0.1274677f, -0.3034633f, -0.4254008f, -0.5737602f},  // 3
    {-0.1515348f, -0.3311921f, -0.4719174f, -0.6202766f},  // 4
    {-0.1681171f, -0.3555853f, -0.5139011f, -0.6854419f},  // 5
    {-0.1792471f, -0.3806241f, -0.5565308f, -0.7512522f},  // 6
    {-0.2003096f, -0.4034004f, -0.5968977f, -0.808276f},  // 7
    {-0.2157321f, -0.4422565f, -0.6621398f, -0.8927841f},  // 8
    {-0.2459795f, -0.4881262f, -0.7343954f, -0.9594823f},  // 9
    {-0.2811195f, -0.5388888f, -0.7939535f, -1.041271f},  // 10
    {-0.2911594f, -0.5723619f, -0.8538125f, -1.123361f},  // 11
    {-0.3162593f, -0.5974619f, -0.914094f, -1.196992f},  // 12
    {-0.3564192f, -0.652628f, -0.9756611f, -1.29785f},  // 13
    {-0.3664592f, -0.7083203f, -1.046342f, -1.388176f},  // 14
    {-0.3854929f, -0.7604296f, -1.112243f, -1.481581f},  // 15
    {-0.4167489f, -0.8151196f, -1.193319f, -1.574445f},  // 16
    {-0.4375863f, -0.8593902f, -1.272771f, -1.6814f},  // 17
    {-0.4792612f, -0.9166874f, -1.347659f, -1.784313f},  // 18
    {-0.5000987f, -0.9765809f, -1.425143f, -1.902606f},  // 19
    {-0.5313549f, -1.031271f, -1.523809f, -2.017596f},  // 20
    {-0.5730298f, -1.088568f, -1.616288f, -2.126398f},  // 21
    {-0.6042859f, -1.151069f, -1.69638f, -2.247299f},  // 22
    {-0.6355421f, -1.21357f, -1.785267f, -2.376994f},  // 23
    {-0.6785657f, -1.280027f, -1.8957f, -2.499726f},  // 24
    {-0.7095075f, -1.357836f, -1.991099f, -2.64546f},  // 25
    {-0.731846f, -1.442664f, -2.093518f, -2.779339f},  // 26
    {-0.7775863f, -1.504026f, -2.225244f, -2.911064f},  // 27
    {-0.8233266f, -1.581011f, -2.328615f, -3.077355f},  // 28
    {-0.8805022f, -1.65381f, -2.427799f, -3.220583f},  // 29
    {-0.9148074f, -1.727171f, -2.553932f, -3.371884f},  // 30
    {-0.9605477f, -1.804155f, -2.666098f, -3.536027f},  // 31
    {-1.006288f, -1.896763f, -2.811478f, -3.688257f},  // 32
    {-1.029158f, -1.982123f, -2.905633f, -3.87831f},  // 33
    {-1.086334f, -2.078354f, -3.04584f, -4.025367f},  // 34
    {-1.154944f, -2.186021f, -3.188689f, -4.202465f},  // 35
    {-1.200685f, -2.270817f, -3.317462f, -4.392887f},  // 36
    {-1.246425f, -2.347802f, -3.464809f, -4.581333f},  // 37
    {-1.31512f, -2.448837f, -3.618616f, -4.755689f},  // 38
    {-1.334749f, -2.553293f, -3.767049f, -4.97262f},  // 39
    {-1.413263f, -2.655241f, -3.912974f, -5.139896f},  // 40
    {-1.472149f, -2.768806f, -4.06172f, -5.384871f},  // 41
    {-1.531035f, -2.882369f, -4.228055f, -5.575264f},  // 42
    {-1.589921f, -2.988123f, -4.404172f, -5.787466f},  // 43
    {-1.629179f, -3.113304f, -4.564533f, -6.056085f},  // 44
    {-1.707693f, -3.223063f, -4.744656f, -6.284322f},  // 45
    {-1.786208f, -3.348254f, -4.922619f, -6.510399f},  // 46
    {-1.849546f, -3.481798f, -5.117729f, -6.717539f},  // 47
    {-1.923837f, -3.599967f, -5.27626f, -7.032442f},  // 48
    {-1.999629f, -3.737186f, -5.484167f, -7.216292f},  // 49
    {-2.062609f, -3.861596f, -5.659068f, -7.511479f},  // 50
    {-2.12559f, -4.012332f, -5.870393f, -7.782948f},  // 51
    {-2.220061f, -4.159456f, -6.108399f, -8.057039f},  // 52
    {-2.298786f, -4.290835f, -6.330664f, -8.339447f},  // 53
    {-2.361767f, -4.433943f, -6.544457f, -8.625413f},  // 54
    {-2.449403f, -4.577207f, -6.718016f, -8.91526f},  // 55
    {-2.534963f, -4.732304f, -6.974094f, -9.188918f},  // 56
    {-2.618349f, -4.899132f, -7.211609f, -9.5319f},  // 57
    {-2.704432f, -5.068661f, -7.431629f, -9.83981f},  // 58
    {-2.795285f, -5.242955f, -7.696807f, -10.15772f},  // 59
    {-2.884878f, -5.415992f, -7.913751f, -10.51529f},  // 60
    {-2.97447f, -5.589028f, -8.195386f, -10.84966f},  // 61
    {-3.081981f, -5.779981f, -8.473219f, -11.14507f},  // 62
    {-3.207411f, -5.988853f, -8.747251f, -11.5773f},  // 63
    {-3.314922f, -6.151995f, -9.062429f, -11.94521f},  // 64
    {-3.386595f, -6.348832f, -9.324424f, -12.34783f},  // 65
    {-3.504065f, -6.605375f, -9.624407f, -12.73571f},  // 66
    {-3.60231f, -6.800971f, -9.950319f, -13.16709f},  // 67
    {-3.733303f, -7.0015f, -10.28117f, -13.58582f},  // 68
    {-3.870423f, -7.222063f, -10.61033f, -14.03803f},  // 69
    {-3.995289f, -7.472091f, -10.92552f, -14.47626f},  // 70
    {-4.099711f, -7.701683f, -11.30714f, -14.94578f},  // 71
    {-4.258331f, -7.915929f, -11.65171f, -15.41339f},  // 72
    {-4.390768f, -8.187439f, -12.07526f, -15.92483f},  // 73
    {-4.55201f, -8.501659f, -12.47636f, -16.4314f},  // 74
    {-4.683002f, -8.757816f, -12.81939f, -16.98537f},  // 75
    {-4.840616f, -8.998876f, -13.29937f, -17.55323f},  // 76
    {-4.991575f, -9.330629f, -13.76144f, -18.13835f},  // 77
    {-5.220286f, -9.628874f, -14.23344f, -18.66308f},  // 78
    {-5.411704f, -9.917645f, -14.65253f, -19.08218f},  // 79
};

void TrackCore::ColetaPts() { p.assign(kCurvas, kCurvas + kBars); }

// Fills pos for every slot, even where line has no bar, because placeBars later takes y and z from
// it and changes x alone. Without lineIni the strip starts at the origin.
void TrackCore::layBars() {
    if (pos.size() < static_cast<size_t>(kBars)) pos.resize(kBars, ot::Vec4(0));
    const ot::Vec3 o = lineIni ? lineIni->position() : ot::Vec3(0);
    for (int i = 0; i < kBars; ++i) {
        ot::Vec4& e = pos[i];
        e.x = o.x;
        e.y = o.y;
        // With the strip starting at z 0, bar 10 lies at 1.6 with an x scale of 0.7, and bar 79 at
        // 12.64 with 0.01, so the road narrows almost to a point.
        e.z = o.z + 0.16f * static_cast<float>(i);
        if (i < static_cast<int>(line.size()) && line[i]) {
            line[i]->setScale({0.8f - 0.01f * static_cast<float>(i), 1.0f, 0.016f});
            line[i]->setPosition({e.x, e.y, e.z});
        }
    }
}

// A level outside -4 to 4 returns false and leaves out untouched, so in placeBars, which ignores
// the result, such a bar keeps its last x.
bool TrackCore::curveX(const ot::Vec4& row, int level, float& out) {
    switch (level) {
        case -4: out = -row.w; return true;
        case -3: out = -row.z; return true;
        case -2: out = -row.y; return true;
        case -1: out = -row.x; return true;
        case 0: out = 0; return true;
        case 1: out = row.x; return true;
        case 2: out = row.y; return true;
        case 3: out = row.z; return true;
        case 4: out = row.w; return true;
        default: return false;
    }
}

// Works out each bar's x for the present level, but writes to a node only when the placing
// remembered in placed_ no longer holds. pos is updated even for bars that are skipped or missing.
void TrackCore::placeBars() {
    const int n = std::min({kBars, static_cast<int>(pos.size()), static_cast<int>(p.size())});
    if (placed_.size() < line.size()) placed_.resize(line.size());
    // Compares bits rather than values, so a NaN matches itself, and 0 against -0 merely costs one
    // more write.
    const auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    const ot::Node* parent = !line.empty() && line.front() ? line.front()->parent() : nullptr;
    const bool parentStill =
        parent == placedParent_ && (!parent || same(placedParentWorld_, parent->worldMatrix()));
    // No child of the parent moved, came or left since the last placing: each bar placed then
    // is still under it where it was put (nothing to read from the bars themselves).
    const bool barsStill = parentStill && parent && parent->childMoves() == placedMoves_;
    for (int k = n - 1; k >= 0; --k) {
        curveX(p[k], posC, pos[k].x);
        if (k >= static_cast<int>(line.size()) || !line[k]) continue;
        ot::Node* bar = line[k];
        const ot::Vec3 world{pos[k].x, pos[k].y, pos[k].z};
        BarPlaced& was = placed_[static_cast<size_t>(k)];
        // The cheap way out: nothing under the parent has moved and the target is the same, so the
        // node is not even read. The pointer is compared too, because line may hold another bar at
        // this index.
        if (barsStill && was.valid && was.bar == bar && same(was.world, world)) continue;
        const bool ours = bar->parent() == parent;
        // Read where it stands, so that any later move of it counts in the parent's moves.
        (void)bar->position();
        // Reached when some child of the parent moved, perhaps not this one. If its local position
        // is still the one recorded after the last write, the bar is left alone.
        if (ours && parentStill && was.valid && same(was.world, world) && same(was.local, bar->localPosition())) continue;
        bar->setPosition(world);
        (void)bar->position();
        // The third value marks the record valid only for a bar under the common parent. Any other
        // bar is written again on each call, since the parent's moves say nothing about it.
        was = {world, bar->localPosition(), ours, bar};
    }
    // Recorded after the loop, because the writes above count as moves themselves; taken earlier,
    // the count would make the next call see its own work as a change.
    placedParent_ = parent;
    placedParentWorld_ = parent ? parent->worldMatrix() : ot::Mat4(1);
    placedMoves_ = parent ? parent->childMoves() : 0;  // every bar read since it last moved
}

bool TrackCore::keptBars() const {
    BarDepths& d = depths_;
    const std::size_t count = line.size();
    const ot::Node* parent = count > 0 && line[0] ? line[0]->parent() : nullptr;
    // The count is compared before the memcmp, which keeps that read within d.bars: a valid cache
    // holds at most kBars entries.
    if (d.valid && d.count == count && parent && d.parent == parent && d.moves == parent->childMoves() &&
        std::memcmp(d.bars, line.data(), count * sizeof(ot::Node*)) == 0)
        return true;
    // Kept only for bars that are all there, all under one parent.
    bool ok = parent && count >= 4 && count <= static_cast<std::size_t>(kBars);
    for (std::size_t i = 0; ok && i < count; ++i) ok = line[i] && line[i]->parent() == parent;
    // Cleared before the refill, so leaving on the next line cannot pass old depths off as
    // current; the callers then fall back to the oppcore search over line.
    d.valid = false;
    if (!ok) return false;
    for (std::size_t i = 0; i < count; ++i) {
        d.bars[i] = line[i];
        const ot::Vec3 p = line[i]->position();
        d.z[i] = p.z;
        d.x[i] = p.x;
        d.width[i] = line[i]->scale().x;
        // Headings are derived from the positions and widths just replaced, so they are dropped
        // here and worked out again on demand.
        for (bool& h : d.headed[i]) h = false;
    }
    d.sorted = true;
    // Strictly rising: two bars at equal depth clear the flag and send barUnder to its linear
    // search.
    for (std::size_t i = 1; i < count; ++i) d.sorted = d.sorted && d.z[i - 1] < d.z[i];
    d.count = count;
    d.parent = parent;
    d.moves = parent->childMoves();  // after the reads: reading moves nothing
    d.valid = true;
    return true;
}

// Returns the index of the nearer bar of the pair strictly enclosing z, or current when there is
// none. With depths 0, 0.16 and 0.32, z 0.2 gives 1, while z 0.16 lies exactly on a bar and gives
// current.
int TrackCore::barUnder(float z, int current) const {
    if (!keptBars()) return oppcore::barUnder(line, z, current);
    const BarDepths& d = depths_;
    const std::size_t count = d.count;
    if (d.sorted) {
        // Rising depths: the only pair round z is the one under the first bar beyond it.
        const float* beyond = std::upper_bound(d.z, d.z + count, z);
        const std::ptrdiff_t i = beyond - d.z - 1;
        return i >= 0 && beyond != d.z + count && d.z[i] < z ? static_cast<int>(i) : current;
    }
    // oppcore::barUnder's search over the kept depths (every bar is there).
    const int last = static_cast<int>(count) - 2;
    for (int i = 0; i <= last; ++i)
        if (d.z[i] < z && z < d.z[i + 1]) return i;
    return current;
}

float TrackCore::roadHeading(float z, float across, int hint) const {
    if (!keptBars()) return oppcore::roadHeading(line, z, across, hint);
    BarDepths& d = depths_;
    const int last = static_cast<int>(d.count) - 2;
    // oppcore::barAround over the kept bars.
    int n = -1;
    // Tries the hinted pair and its near neighbours first, which spares the full search when z has
    // moved little since the hint was taken.
    for (int step : {0, 1, -1, 2, -2}) {
        const int i = hint + step;
        if (i < 0 || i > last) continue;
        if (d.z[i] < z && z < d.z[i + 1]) {
            n = i;
            break;
        }
    }
    // The fallback is 0 or last, so n + 1 is always a valid bar below.
    if (n < 0) n = barUnder(z, z < d.z[0] ? 0 : last);
    // oppcore's heading at a bar: the line through bars n - 1 and n + 2, `across` bar widths out.
    static constexpr float kLanes[5] = {-3.1f, -1.6f, 0.0f, 1.6f, 3.1f};
    // Only an across that matches a lane bit for bit uses the stored headings; other values are
    // computed afresh each time.
    int lane = -1;
    for (int k = 0; k < 5; ++k)
        if (std::memcmp(&kLanes[k], &across, sizeof across) == 0) lane = k;
    auto headingAt = [&](int bar) {
        const int end = static_cast<int>(d.count) - 1;
        const int ia = std::clamp(bar - 1, 0, end), ib = std::clamp(bar + 2, 0, end);
        const float dz = d.z[ib] - d.z[ia];
        // The narrowing counts as well: on a straight road as layBars sets it, bar 10 at across
        // 1.6 gives dx 1.6 * (0.68 - 0.71) = -0.048 over dz 0.48, about -5.7 degrees. At across 0
        // it gives 0.
        const float dx = d.x[ib] + across * d.width[ib] - d.x[ia] - across * d.width[ia];
        if (!(dz > 1e-6f)) return 0.0f;
        return glm::degrees(std::atan2(dx, dz));
    };
    auto kept = [&](int bar) {
        if (lane < 0) return headingAt(bar);
        if (!d.headed[bar][lane]) {
            d.heading[bar][lane] = headingAt(bar);
            d.headed[bar][lane] = true;
        }
        return d.heading[bar][lane];
    };
    const float h0 = kept(n);
    if (!(d.z[n + 1] > d.z[n])) return h0;
    // The clamp matters when z lies off the strip: before the first bar the heading of bar 0
    // holds, past the last one that of the last bar.
    const float t = std::clamp((z - d.z[n]) / (d.z[n + 1] - d.z[n]), 0.0f, 1.0f);
    return h0 + (kept(n + 1) - h0) * t;
}

float TrackCore::throttlePitchStep(int gear) {
    switch (gear) {
        case 1: return 0.020f;
        case 2: return 0.019f;
        case 3: return 0.018f;
        case 4: return 0.017f;
        case 5: return 0.016f;
        case 6: return 0.015f;
        case 7: return 0.014f;
        default: return 0;
    }
}

float TrackCore::brakePitchStep(int gear) {
    switch (gear) {
        case 1: return 0.10f;
        case 2: return 0.09f;
        case 3: return 0.08f;
        case 4: return 0.07f;
        case 5: return 0.06f;
        case 6: return 0.05f;
        case 7: return 0.05f;
        default: return 0;
    }
}

void TrackCore::engineOnLoop() {
    // After a lost race the track plays the stopping clip with loop off; without the engineStopped
    // test a pedal would set it looping again.
    if (!motor || engineStopped) return;
    motor->enabled = true;
    motor->loop = true;
}

void TrackCore::Acelera() {
    engineOnLoop();
    // Seno falls to zero near Velo 0.785 and is negative beyond, so the throttle adds nothing
    // there and the speed levels off. From rest, with Seno 0.001 and valAcel 0.001, a call adds
    // 0.002. This comes before the motor test, so a track without sound still accelerates.
    if (Seno >= 0) Velo = Velo + (Seno + valAcel);
    if (!motor || engineStopped) return;
    motor->pitch += throttlePitchStep(marcha);
    if (motor->pitch > kMaxPitch) motor->pitch = kMaxPitch;
}

void TrackCore::brakePitch() {
    if (!motor || engineStopped) return;
    motor->pitch = std::max(kMinPitch, motor->pitch - brakePitchStep(marcha));
}

void TrackCore::speedTerm() { Seno = ot::cosRad(2.0f * Velo) / 1000.0f; }

// Runs after the pedals, since it replaces their pitch at the start of each band. At 0.145 the
// pitch drops to 0.8 in gear 2; at 0.2 the gear is still 2 and the pitch is left to the pedals.
// The bounds are strict, so a speed exactly on one, or from 0.80 up, keeps the previous gear.
void TrackCore::gearLadder() {
    const float V = Velo;
    float pitch = motor ? motor->pitch : 0.0f;
    // Each band: the first 0.01 resets the pitch, the whole band sets the gear.
    if (V > 0 && V < 0.01f) pitch = 0.9f;
    if (V > 0 && V < 0.14f) marcha = 1;
    if (V > 0.14f && V < 0.15f) pitch = 0.8f;
    if (V > 0.14f && V < 0.28f) marcha = 2;
    if (V > 0.28f && V < 0.29f) pitch = 0.9f;
    if (V > 0.28f && V < 0.41f) marcha = 3;
    if (V > 0.41f && V < 0.42f) pitch = 1.0f;
    if (V > 0.41f && V < 0.52f) marcha = 4;
    if (V > 0.52f && V < 0.53f) pitch = 1.1f;
    if (V > 0.52f && V < 0.62f) marcha = 5;
    if (V > 0.62f && V < 0.63f) pitch = 1.2f;
    if (V > 0.62f && V < 0.70f) marcha = 6;
    if (V > 0.70f && V < 0.71f) pitch = 1.2f;
    if (V > 0.70f && V < 0.80f) marcha = 7;
    // Must follow the bands: a speed such as 0.0005 has just been given gear 1 and pitch 0.9, and
    // this turns it back to idle.
    if (V <= 0.001f) {
        pitch = 0.8f;
        marcha = 0;
    }
    // Comes last because a negative speed also passes the test above. Gear 10 has no entry in the
    // pitch step tables, so the pedals leave the pitch as it is.
    if (V < 0) {
        marcha = 10;
        pitch = 0.87f;
    }
    if (motor) motor->pitch = pitch;
}

float TrackCore::curveConstant(int level) {
    switch (std::abs(level)) {
        case 1: return 0.004f;
        case 2: return 0.006f;
        case 3: return 0.012f;
        case 4: return 0.016f;
        default: return 0;
    }
}

bool TrackCore::curveConsequences() {
    if (posC < -4 || posC > 4) return false;
    if (posC == 0) {
        inercia = 0;
        rotCarY = 0;
    } else {
        // The division needs a nonzero inerFator, which PistaLines copies in before each step. The
        // constant does not depend on speed, so a curve pushes even a car at rest.
        inercia = Velo / inerFator + curveConstant(posC);
        rotCarY = static_cast<float>(-posC);
    }
    return true;
}

void TrackCore::pushCar() {
    if (!car) return;
    // The push goes to the outside of the bend: positive levels shift the road towards negative x
    // and the car towards positive x. At level 4 and Velo 0, inercia is 0.016 and the car moves
    // about 0.0053 per call.
    const float d = posC >= 0 ? inercia / 3.0f : inercia / -3.0f;
    car->translate({d, 0, 0});
}
