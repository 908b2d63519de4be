// Each car body has one source: the options test car is the race car's model, part for part.
#include "support/TestSupport.hpp"

using namespace ot;
using namespace ot::test;

namespace {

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
