#include "autopilot/Autopilot.hpp"

#include "cars/CarBehaviour.hpp"
#include "cars/CarControles.hpp"
#include "cars/CarCore.hpp"
#include "cars/CarOponent.hpp"
#include "cars/OpponentCore.hpp"
#include "dashboard/PainelPontos.hpp"
#include "platform/Engine.hpp"
#include "state/GameControles.hpp"
#include "track/PistaLines.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace autopilot {

namespace {
constexpr float kLane[5] = {-3.1f, -1.6f, 0.0f, 1.6f, 3.1f};

// Depths around the car within which an opponent can touch it, and the lateral reach of
// the two cars together in bar widths at the car's depth (the shapes that touch, and a
// margin for the steps the steering takes).
constexpr float kReachZ = 1.35f;
constexpr float kReachX = 0.64f;
// How far ahead (frames) the driver looks for what will come level with the car.
constexpr int kHorizon = 90;

struct Race {
    CarBehaviour* car = nullptr;
    PistaLines* track = nullptr;
    CarControles* traffic = nullptr;
};

Race findRace(ot::Scene& s) {
    Race r;
    for (auto& o : s.roots) {
        if (!r.car) r.car = o->get<CarBehaviour>();
        if (!r.track) r.track = o->get<PistaLines>();
        if (!r.traffic) r.traffic = o->get<CarControles>();
    }
    if (r.car && (!r.car->car || !r.car->pista)) r.car = nullptr;
    return r;
}

int nearestLane(float u) {
    int best = 0;
    for (int l = 1; l < 5; ++l)
        if (std::fabs(u - kLane[l]) < std::fabs(u - kLane[best])) best = l;
    return best - 2;
}

// Time window (frames from now) in which an opponent is level with the car, or false when
// it never will be.
bool window(const Autopilot::Seen& c, float carZ, float& tIn, float& tOut) {
    const float front = carZ + kReachZ, back = carZ - kReachZ;
    if (c.z <= front && c.z >= back) {
        tIn = 0;
        if (c.rel > 1e-4f) tOut = (c.z - back) / c.rel;
        else if (c.rel < -1e-4f) tOut = (front - c.z) / -c.rel;
        else tOut = 1e9f;
        return true;
    }
    if (c.z > front && c.rel > 1e-4f) {
        tIn = (c.z - front) / c.rel;
        tOut = (c.z - back) / c.rel;
        return true;
    }
    if (c.z < back && c.rel < -1e-4f) {
        tIn = (back - c.z) / -c.rel;
        tOut = (front - c.z) / -c.rel;
        return true;
    }
    return false;
}

// The road as the driver reads it: the car's place, speed and curve, the bar under the car
// and every bar of the strip. False when there is no bar under the car.
bool readRoad(const Race& r, Autopilot::View& v) {
    const ot::Vec3 me = r.car->car->node.position();
    v.carX = me.x;
    v.carZ = me.z;
    v.velo = r.track->Velo;
    v.posC = r.track->posC;
    v.n = oppcore::barUnder(r.track->line, me.z, v.n);
    const ot::Node* bar = r.track->line[static_cast<size_t>(v.n)];
    if (!bar) return false;
    v.roadX = bar->position().x;
    v.roadW = std::max(0.05f, bar->scale().x);
    v.bars = 0;
    for (const ot::Node* b : r.track->line) {
        if (!b || v.bars >= Autopilot::View::kBars) break;
        const size_t i = static_cast<size_t>(v.bars++);
        v.barX[i] = b->position().x;
        v.barW[i] = b->scale().x;
        v.barZ[i] = b->position().z;
    }
    return true;
}

// The camera's view, for the driver who sees only the screen: a car counts as seen while
// some of it is inside the picture. Without a camera nothing is seen.
struct Sight {
    bool camera = false;
    ot::Vec3 camPos{0};
    ot::Quat toCam{1, 0, 0, 0};
    float tanV = 0, tanH = 0, nearZ = 0.1f;

    Sight() = default;
    explicit Sight(ot::Scene& s) {
        ot::Camera* cam = s.mainCamera();
        if (!cam || !cam->object) return;
        const ot::Vec2 screen = s.engine().screenSize();
        const float aspect = screen.y > 0 ? screen.x / screen.y : 16.0f / 9.0f;
        tanV = cam->tanHalfView(aspect);
        tanH = tanV * aspect;
        nearZ = cam->nearPlane;
        camPos = cam->object->node.position();
        toCam = glm::inverse(cam->object->node.rotation());
        camera = true;
    }

    bool sees(const ot::Node& car) const {
        if (!camera) return false;
        const ot::Vec3 c = toCam * (car.position() - camPos);
        const float half = 0.5f * car.scale().x;  // half a car's width and height
        return !(c.z <= nearZ || std::fabs(c.x) - half > c.z * tanH || std::fabs(c.y) - half > c.z * tanV);
    }
};

// An opponent at p as the driver sees it: how fast it closes in (as the day's traffic
// moves, until it is seen moving since the last look) and its lane, from its place on the
// road under it.
Autopilot::Seen seeCar(const Race& r, const Autopilot::View& v, const void* id, ot::Vec3 p, float traffic,
                       const std::array<Autopilot::Seen, Autopilot::kMaxSeen>& last) {
    Autopilot::Seen c;
    c.id = id;
    c.x = p.x;
    c.z = p.z;
    c.rel = v.velo - traffic;
    for (const Autopilot::Seen& l : last)
        if (l.id == c.id) {
            const float dz = l.z - c.z;
            if (std::fabs(dz) < 1.5f && dz != 0) c.rel = dz;
            break;
        }
    const int bn = oppcore::barUnder(r.track->line, p.z, 0);
    const ot::Node* b = r.track->line[static_cast<size_t>(bn)];
    const float w = b ? std::max(0.05f, b->scale().x) : v.roadW;
    c.lane = nearestLane((p.x - (b ? b->position().x : v.roadX)) / w);
    return c;
}
}  // namespace

void Autopilot::press(ot::Input& in, bool w, bool s, bool a, bool d) {
    const bool want[4] = {w, s, a, d};
    const ot::Key keys[4] = {ot::Key::W, ot::Key::S, ot::Key::A, ot::Key::D};
    // The pilot's keys are not the player's: the hints keep speaking of the input the player used.
    const ot::InputDevice used = in.lastDevice();
    for (int i = 0; i < 4; ++i)
        if (want[i] != keys_[i]) {
            in.setKey(keys[i], want[i]);
            keys_[i] = want[i];
        }
    in.setLastDevice(used);
    holding_ = w || s || a || d;
}

void Autopilot::release(ot::Input& in) { press(in, false, false, false, false); }

void Autopilot::look(ot::Scene& s, View& v) {
    v.valid = false;
    const Race r = findRace(s);
    if (!r.car || !r.track || r.track->line.size() < 2) return;
    if (!readRoad(r, v)) return;
    const Sight sight = set_.onScreenOnly ? Sight(s) : Sight();
    const float traffic = r.traffic ? r.traffic->carRangV1 : 0.25f;

    std::array<Seen, kMaxSeen> now{};
    int k = 0;
    for (auto& o : s.roots) {
        if (o->removed()) continue;
        auto* op = o->get<CarOponent>();
        if (!op || !op->opCar || !o->activeInHierarchy()) continue;
        if (set_.onScreenOnly && !sight.sees(*op->opCar)) continue;
        if (k >= kMaxSeen) break;
        now[static_cast<size_t>(k++)] = seeCar(r, v, o.get(), op->opCar->position(), traffic, last_);
    }
    last_ = now;
    v.cars = now;
    v.valid = true;
}

float Autopilot::placeAt(const View& v, const Seen& c, float z) {
    if (v.bars < 2) return v.roadX + kLane[c.lane + 2] * v.roadW;
    const float step = v.barZ[1] - v.barZ[0];
    int i = step > 0 ? static_cast<int>(std::floor((z - v.barZ[0]) / step)) : 0;
    i = std::clamp(i, 0, v.bars - 2);
    const size_t k = static_cast<size_t>(i);
    return v.barX[k] + kLane[c.lane + 2] * v.barW[k];
}

void Autopilot::plan(const View& now, const View& seen, int ago) {
    // The car, its speed and the road as they are now; the opponents as they were seen.
    View v = now;
    v.cars = seen.cars;
    // Where the car is, in lanes, and how fast it crosses the road.
    const float u = (v.carX - v.roadX) / v.roadW;
    const float stepX =
        std::fabs(carcore::steering(v.velo, 0, 4.5f, 0.135f, 1.0f)) / std::max(0.5f, GameControles::desFator);
    const float rate = std::max(0.02f, stepX / v.roadW);  // lanes per frame

    int firstHit[5];
    bool fromAhead[5];
    laneHits(v, ago, u, rate, firstHit, fromAhead);
    // The lane that stays clear longest; a small preference for keeping the lane chosen and
    // for the middle of the road, which leaves room both ways.
    int best = lane_ + 2;
    float bestScore = -1e9f;
    for (int l = 0; l < 5; ++l) {
        float score = static_cast<float>(std::min(firstHit[l], kHorizon));
        if (l == lane_ + 2) score += 4.0f;
        score -= 1.5f * std::fabs(static_cast<float>(l - 2));
        score -= 0.5f * std::fabs(kLane[l] - u) / rate / 10.0f;
        if (score > bestScore) {
            bestScore = score;
            best = l;
        }
    }
    lane_ = best - 2;
    offset_ = roomiestOffset(v, best, ago);
    // Pedal: when even the best lane is hit soon, get out of the way in depth: brake for a
    // car coming from ahead, speed up for one coming from behind.
    const int soon = firstHit[best];
    const float brakeFrames = 10.0f + 20.0f * v.velo;
    if (soon <= kHorizon && soon < brakeFrames && fromAhead[best] && v.velo > 0.02f) pedal_ = -1;
    else if (v.velo < set_.cruise) pedal_ = 1;
    else pedal_ = 0;
    if (!set_.dodges) {
        // Its own lane and the throttle, whatever comes.
        lane_ = 0;
        offset_ = 0;
        pedal_ = 1;
    }
}

// For each lane: the first frame at which, on the way there, the car would come level with
// an opponent close enough beside it to touch; and whether that opponent comes from ahead.
// Opponents are where they were seen, moved on by the frames since; each keeps its lane,
// so it is where its lane runs on the road at the depth it will have.
void Autopilot::laneHits(const View& v, int ago, float u, float rate, int firstHit[5], bool fromAhead[5]) {
    for (int l = 0; l < 5; ++l) {
        firstHit[l] = kHorizon + 1;
        fromAhead[l] = true;
        const float goal = kLane[l];
        for (const Seen& c0 : v.cars) {
            if (!c0.id) continue;
            Seen c = c0;
            c.z -= c.rel * static_cast<float>(ago);
            float tIn = 0, tOut = 0;
            if (!window(c, v.carZ, tIn, tOut)) continue;
            const int t0 = static_cast<int>(std::floor(tIn));
            const int t1 = std::min(kHorizon, static_cast<int>(std::ceil(tOut)));
            for (int t = std::max(0, t0); t <= t1 && t < firstHit[l]; ++t) {
                const float moved = std::min(static_cast<float>(t) * rate, std::fabs(goal - u));
                const float at = v.roadX + (u + (goal > u ? moved : -moved)) * v.roadW;
                const float z = c.z - c.rel * static_cast<float>(t);
                if (std::fabs(z - v.carZ) < kReachZ && std::fabs(at - placeAt(v, c, z)) < kReachX) {
                    firstHit[l] = t;
                    fromAhead[l] = c.rel > 0;
                    break;
                }
            }
        }
    }
}

// Within a lane: the place that keeps most room to the cars about to come level beside it
// (in a bend the lane beside closes in ahead of the car).
float Autopilot::roomiestOffset(const View& v, int lane, int ago) {
    const float offsets[5] = {0.0f, -0.12f, 0.12f, -0.22f, 0.22f};
    float bestRoom = -1;
    float chosen = 0;
    for (float off : offsets) {
        const float x = v.roadX + kLane[lane] * v.roadW + off;
        float room = 10;
        for (const Seen& c0 : v.cars) {
            if (!c0.id) continue;
            Seen c = c0;
            c.z -= c.rel * static_cast<float>(ago);
            for (int t = 0; t <= 12; t += 2) {
                const float z = c.z - c.rel * static_cast<float>(t);
                if (std::fabs(z - v.carZ) < kReachZ) room = std::min(room, std::fabs(x - placeAt(v, c, z)));
            }
        }
        // The centre unless another place is clearly roomier.
        if (room > bestRoom + 0.05f) {
            bestRoom = room;
            chosen = off;
        }
    }
    return chosen;
}

void Autopilot::count(ot::Scene& s) {
    const Race r = findRace(s);
    if (!r.car || !r.track) return;
    // A new race: a car object this driver has not seen (object ids are never reused).
    const std::uint64_t race = r.car->object().id();
    if (race != raceId_) {
        raceId_ = race;
        ++stats_.races;
        raceFrame_ = 0;
        lastCars_ = r.car->nCars;
        lastDay_ = r.car->nFase;
        lastPause_ = r.car->pauseBatida;
        stats_.daysWon = 0;
        // What was seen in another race is of no use in this one.
        history_ = {};
        last_ = {};
        seenFrames_ = 0;
        lane_ = 0;
        offset_ = 0;
    }
    ++raceFrame_;
    ++stats_.raceFrames;
    if (r.car->nCars < lastCars_) stats_.carsPassed += lastCars_ - r.car->nCars;
    if (r.car->nFase != lastDay_ && lastDay_ == 1 && stats_.races == 1 && stats_.dayOneLeft < 0)
        stats_.dayOneLeft = r.track->gameOver ? r.car->nCars : 0;
    if (r.car->nFase != lastDay_ && !r.track->gameOver) ++stats_.daysWon;
    if (stats_.races == 1 && r.track->startGame && r.car->nFase == 1 && r.car->nCars == 0 && stats_.quotaFrame < 0)
        stats_.quotaFrame = static_cast<int>(raceFrame_);
    lastCars_ = r.car->nCars;
    lastDay_ = r.car->nFase;
    stats_.bestDay = std::max(stats_.bestDay, r.car->nFase);
    if (r.car->pauseBatida && !lastPause_) {
        ++stats_.crashes;
#ifdef OT_AUTOPILOT_TRACE  // a line per crash with what the driver saw
        {
            const View& v = history_[static_cast<size_t>((head_ - 1 + kHistory) % kHistory)];
            std::fprintf(stderr, "crash f=%ld v=%.3f posC=%d car x=%.2f z=%.2f road %.2f w %.2f lane %d u=%.2f\n",
                         raceFrame_, v.velo, v.posC, v.carX, v.carZ, v.roadX, v.roadW, lane_,
                         (v.carX - v.roadX) / v.roadW);
            for (const Seen& c : v.cars)
                if (c.id && std::fabs(c.z - v.carZ) < 3)
                    std::fprintf(stderr, "   op x=%.2f z=%.2f rel=%.3f lane %d\n", c.x, c.z, c.rel, c.lane);
        }
#endif
    }
    lastPause_ = r.car->pauseBatida;
    if (r.car->grama) ++stats_.grassFrames;
}

void Autopilot::drive(ot::Engine& e) {
    ot::Scene* s = e.scene();
    if (!s || GameControles::gamePausado || s->name() != "PlayCarComum") {
        release(e.input);
        return;
    }
    count(*s);

    View& v = history_[static_cast<size_t>(head_)];
    look(*s, v);
    const View now = v;
    head_ = (head_ + 1) % kHistory;
    ++seenFrames_;
    if (!now.valid) {
        release(e.input);
        return;
    }
    // Decide on what was seen a reaction time ago, and keep a decision while it must hold.
    const int back = static_cast<int>(std::clamp<long>(set_.reactionFrames, 0, seenFrames_ - 1));
    const View& seen = history_[static_cast<size_t>((head_ - 1 - back + 2 * kHistory) % kHistory)];
    const int oldLane = lane_, oldPedal = pedal_;
    if (seen.valid) plan(now, seen, back);
    if (set_.holdFrames > 0) {
        if (lane_ != oldLane) {
            if (laneHeld_ < set_.holdFrames) {
                lane_ = oldLane;
                offset_ = 0;  // the place within the lane was chosen for the other one
            } else {
                laneHeld_ = 0;
            }
        }
        if (pedal_ != oldPedal) {
            if (pedalHeld_ < set_.holdFrames) pedal_ = oldPedal;
            else pedalHeld_ = 0;
        }
    }
    ++laneHeld_;
    ++pedalHeld_;

    // Steering towards the chosen lane at the car's own depth, seen as it is now: of left,
    // none and right, the key whose next step lands nearest.
    const Race r = findRace(*s);
    const float target = now.roadX + kLane[lane_ + 2] * now.roadW + offset_;
    bool left = false, right = false;
    if (r.car && !r.car->pauseBatida) {
        const float desF = std::max(0.5f, GameControles::desFator);
        // The step already chosen is applied before this frame's keys are read.
        const float x0 = now.carX + r.car->desL / desF;
        const float push = r.track ? (now.posC >= 0 ? r.track->inercia / 3.0f : r.track->inercia / -3.0f) : 0.0f;
        const float sl = carcore::steerLeft(now.velo, r.car->desInercia, r.car->divFator, r.car->desL) / desF;
        const float sr = carcore::steerRight(now.velo, r.car->desInercia, r.car->divFator, r.car->desL) / desF;
        const float eNone = std::fabs(x0 + push - target);
        const float eLeft = std::fabs(x0 + push + sl - target);
        const float eRight = std::fabs(x0 + push + sr - target);
        if (eLeft < eNone && eLeft <= eRight) left = true;
        else if (eRight < eNone) right = true;
    }
    press(e.input, pedal_ > 0, pedal_ < 0, left, right);
}

}  // namespace autopilot
