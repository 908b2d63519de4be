// Each car body has one source: the options test car is the race car's model and the options
// opponents are the race opponents' body, part for part.
#include "support/TestSupport.hpp"

#include "cars/CarControles.hpp"
#include "options_drive/OptCarControles.hpp"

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
