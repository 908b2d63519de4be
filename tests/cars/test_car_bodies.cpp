// Each car body has one source: the options test car is the race car's model and the options
// opponents are the race opponents' body, part for part. Every hit box is the footprint drawn,
// and two cars centred in neighbouring lanes show a gap between them.
#include "RaceFixture.hpp"

#include "cars/CarControles.hpp"
#include "cars/Footprint.hpp"
#include "options_drive/OptCarBehaviour.hpp"
#include "options_drive/OptCarControles.hpp"
#include "options_drive/OptCarOponent.hpp"
#include "platform/Physics.hpp"

using namespace ot;
using namespace ot::test;

namespace {

// Walks down from a and looks each child up in b by name, so the order of children does not
// matter, but a part found only under b goes unseen. The two nodes passed in are not compared
// themselves, only what hangs below them. Positions and scales must be exactly equal, with no
// tolerance. A missing part ends this level at once, because the lines below read it.
void expectSameParts(SceneObject& a, SceneObject& b, const std::string& where) {
    for (auto& c : a.children) {
        SceneObject* o = b.child(c->name);
        ASSERT_NE(o, nullptr) << where << "/" << c->name;
        const std::string at = where + "/" + c->name;
        const Vec3 p = c->node.localPosition(), q = o->node.localPosition();
        const Vec3 s = c->node.scale(), t = o->node.scale();
        EXPECT_TRUE(p.x == q.x && p.y == q.y && p.z == q.z) << at;
        EXPECT_TRUE(s.x == t.x && s.y == t.y && s.z == t.z) << at;
        EXPECT_EQ(c->renderer != nullptr, o->renderer != nullptr) << at;
        // A renderer on one side only is already reported above; the meshes are read only when
        // both exist.
        if (c->renderer && o->renderer) {
            EXPECT_EQ(c->renderer->mesh, o->renderer->mesh) << at;
        }
        expectSameParts(*c, *o, at);
    }
}

}  // namespace

TEST(CarBodies, TheOptionsTestCarIsTheRaceCarsModel) {
    auto race = makeEngine();
    load(*race, "PlayCarComum");
    auto opt = makeEngine();
    load(*opt, "TelaOptions");
    SceneObject& raced = object(*race, "Car/Body");
    SceneObject& tried = object(*opt, "OptCar/Body");
    expectSameParts(tried, raced, "Body");
    ASSERT_NE(tried.animation, nullptr) << "the jolts play on the body";
}

TEST(CarBodies, TheOptionsOpponentsAreTheRaceOpponentsBody) {
    auto race = makeEngine();
    load(*race, "PlayCarComum");
    auto opt = makeEngine();
    load(*opt, "TelaOptions");
    auto* raced = object(*race, "Traffic").get<CarControles>();
    auto* tried = object(*opt, "OptTraffic").get<OptCarControles>();
    ASSERT_TRUE(raced && raced->moldeOpCar && tried && tried->moldeOpCar);
    SceneObject* a = raced->moldeOpCar->child("Body");
    SceneObject* b = tried->moldeOpCar->child("Body");
    ASSERT_TRUE(a && b);
    // The walk below starts from the options body, so this count is what shows an extra part
    // directly under the race body.
    EXPECT_EQ(a->children.size(), b->children.size());
    expectSameParts(*b, *a, "Body");
}

// ---- The hit box is what is drawn ----------------------------------------------------------

namespace {

// Width (across the road) and length of a placed box.
struct Size {
    float w, l;
};
Size sizeOf(const Physics::Box& b) { return {2 * b.half.x, 2 * b.half.z}; }

// The gap between two placed boxes: the most that both can grow by on every side before
// they touch (0 when they already overlap).
float gapBetween(const Physics::Box& a, const Physics::Box& b) {
    if (footprint::overlapBeyond(a, b, 0)) return 0;
    float lo = 0, hi = 4;
    for (int i = 0; i < 30; ++i) {
        const float mid = 0.5f * (lo + hi);
        (footprint::overlapBeyond(a, b, -mid) ? hi : lo) = mid;
    }
    return lo;
}

Physics::Box drawn(const SceneObject& body) { return footprint::placed(body, footprint::localBounds(body)); }

void expectBoxIsFootprint(const Collider& box, const SceneObject& body, const std::string& what) {
    const Size hit = sizeOf(Physics::worldBox(box)), seen = sizeOf(drawn(body));
    EXPECT_NEAR(hit.w, seen.w, 0.1f * seen.w) << what << ": hit box " << hit.w << " wide, drawn " << seen.w;
    EXPECT_NEAR(hit.l, seen.l, 0.1f * seen.l) << what << ": hit box " << hit.l << " long, drawn " << seen.l;
}

}  // namespace

TEST(CarBodies, EachHitBoxIsTheDrawnFootprintWhereTheCarsMeet) {
    // The race: the player's car at its cruising depth and an opponent copy level with it.
    Race r;
    ASSERT_TRUE(r.ok());
    r.stopSpawner(0.62f);
    r.pista->Velo = 0.62f;
    r.step();
    CarOponent* op = r.opponent(r.car->node().position().z);
    for (int i = 0; i < 3; ++i) {
        r.pista->Velo = 0.62f;
        r.step();
        op->veloI = r.pista->Velo;
    }
    SceneObject* opBody = op->object().child("Body");
    ASSERT_TRUE(opBody && opBody->collider && opBody->activeInHierarchy());
    ASSERT_TRUE(r.car->object().collider);
    expectBoxIsFootprint(*r.car->object().collider, object(*r.e, "Car/Body"), "the race car");
    expectBoxIsFootprint(*opBody->collider, *opBody, "a race opponent");
    EXPECT_EQ(opBody->tag, "Cars");

    // The options screen: its car and a test opponent beside it.
    auto opt = makeEngine();
    load(*opt, "TelaOptions");
    auto* traffic = object(*opt, "OptTraffic").get<OptCarControles>();
    ASSERT_TRUE(traffic && traffic->moldeOpCar && traffic->car);
    traffic->object().setActive(false);
    step(*opt);
    auto* testOp = opt->scene()->instantiate(*traffic->moldeOpCar)->get<OptCarOponent>();
    testOp->carC = traffic;
    testOp->posZ = traffic->car->node().position().z;
    steps(*opt, 2);
    SceneObject* testBody = testOp->object().child("Body");
    ASSERT_TRUE(testBody && testBody->collider);
    expectBoxIsFootprint(*traffic->car->object().collider, object(*opt, "OptCar/Body"), "the options car");
    expectBoxIsFootprint(*testBody->collider, *testBody, "an options opponent");
}

TEST(CarBodies, TwoCarsCentredInNeighbouringLanesShowAGap) {
    // At every speed the car is driven at its depth changes; the gap is smallest between the
    // outer lanes, which lie 1.5 bar widths apart against 1.6 for the inner ones, and in the
    // sharpest bends, where the lanes run across the road's depth.
    for (int level : {0, 3, -4})
        for (float v : {0.1f, 0.46f, 0.62f, 0.78f})
            for (int lane = -2; lane <= 1; ++lane) {
                Race r;
                ASSERT_TRUE(r.ok());
                r.stopSpawner(v);
                r.pista->Velo = v;
                r.step();
                CarOponent* op = r.opponent(r.car->node().position().z);
                for (int i = 0; i < 4; ++i) {
                    r.pista->Velo = v;
                    r.pista->posC = r.pista->p1 = r.pista->pntCurvas = level;
                    r.pista->timeRnd = 1e9f;
                    op->posCar = lane;
                    r.holdCarInLane(static_cast<float>(lane + 1));
                    r.step();
                    op->veloI = r.pista->Velo;
                    op->posZ = r.car->node().position().z;
                }
                r.holdCarInLane(static_cast<float>(lane + 1));  // the curve push moved it
                const float gap = gapBetween(drawn(object(*r.e, "Car/Body")), drawn(*op->object().child("Body")));
                EXPECT_GE(gap, 0.15f) << "level " << level << ", speed " << v << ", lanes " << lane << " and "
                                      << lane + 1;
            }
}
