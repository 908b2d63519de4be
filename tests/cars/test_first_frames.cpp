// Copies made during the race (opponents, snow figures, igloos) are never drawn before they
// have been placed: not in the frame they are made in, at the pose they were copied at, and
// an opponent not before its depth table has seen a place it really took.
#include "RaceFixture.hpp"

#include "autopilot/Autopilot.hpp"
#include "cars/OpponentCore.hpp"
#include "scenery/CoisasNoCenario.hpp"

#include <map>

using namespace ot;
using namespace ot::test;

namespace {
bool drawn(const SceneObject& o) {
    if (o.removed() || !o.activeInHierarchy()) return false;
    if (o.renderer && o.renderer->enabled && o.renderer->mesh != Mesh::None) return true;
    for (auto& c : o.children)
        if (drawn(*c)) return true;
    return false;
}

struct Seen {
    long made = -1;  // frame in which the copy first existed after the frame's steps
    long shown = -1;  // first frame in which it was drawn
    Vec3 before{0};  // its place in the frame before it was first drawn
    bool opponent = false;
    int checked = 0;
};
}  // namespace

TEST(FirstFrames, NoOpponentFigureOrIglooIsDrawnBeforeItIsPlaced) {
    Race r(5);
    ASSERT_TRUE(r.ok());
    autopilot::Autopilot pilot;
    std::map<std::uint64_t, Seen> seen;
    std::map<std::uint64_t, Vec3> lastPlace;
    int opponents = 0, scenery = 0, behind = 0;
    // Day 1 from the start: phase 3 (snow, figures every 9 s, igloos every 16 s) runs from
    // 34 s to 51 s of race clock.
    for (long f = 0; f < 60 * 53; ++f) {
        pilot.drive(*r.e);
        r.step();
        for (auto& root : r.e->scene()->roots) {
            SceneObject& o = *root;
            auto* op = o.get<CarOponent>();
            auto* thing = o.get<CoisasNoCenario>();
            if ((!op && !thing) || o.removed()) continue;
            Seen& s = seen[o.id()];
            const bool isNew = s.made < 0;
            if (isNew) {
                s.made = f;
                s.opponent = op != nullptr;
                if (op) ++opponents;
                else ++scenery;
                EXPECT_FALSE(drawn(o)) << o.name << " drawn in the frame it was made, frame " << f;
            }
            if (drawn(o) && s.shown < 0) {
                s.shown = f;
                ASSERT_TRUE(lastPlace.count(o.id())) << o.name << " drawn without a frame placed before";
                const Vec3 was = lastPlace[o.id()];
                if (op) {
                    // Placed in the frame before at a real depth, near where it is drawn now,
                    // and scaled by the depth table for that depth.
                    const Vec3 now = op->opCar->position();
                    EXPECT_NEAR(now.z, was.z, 0.6f) << "frame " << f;
                    float scale = op->opCar->scale().x, posY = 0;
                    float expect = scale;
                    oppcore::depthStep(was.z, oppcore::kRaceHeights, expect, posY);
                    EXPECT_FLOAT_EQ(scale, expect) << "opponent at depth " << now.z << ", frame " << f;
                    if (now.z < 0) ++behind;
                } else {
                    // Made at the far end of the road, drawn there, not at the origin.
                    EXPECT_GT(o.node.position().z, 4.0f) << o.name << " frame " << f;
                }
                ++s.checked;
            }
            lastPlace[o.id()] = op ? op->opCar->position() : o.node.position();
        }
    }
    EXPECT_GT(opponents, 50);
    EXPECT_GE(scenery, 2) << "a figure and an igloo at least";
    RecordProperty("behindSpawnsChecked", behind);
}
