// Trigger and collision contacts between moving boxes, ray casts, and the pointer ray
// through the screen.
#include "support/TestSupport.hpp"

#include <string>
#include <vector>

using namespace ot;
using namespace ot::test;

namespace {

// Writes every contact it is told about as "kind:other".
struct ContactLog : ComponentT<ContactLog> {
    // The scene texts below attach this component by the same string in their "type" entries, so
    // the two must match.
    static constexpr const char* kType = "ContactLog";
    // Kept in order of arrival and never cleared, so a test either compares the whole list or
    // takes the difference between two counts.
    std::vector<std::string> events;
    void onTriggerStay(SceneObject& o) override { events.push_back("stay:" + o.name); }
    void onTriggerExit(SceneObject& o) override { events.push_back("exit:" + o.name); }
    void onCollisionEnter(SceneObject& o) override { events.push_back("enter:" + o.name); }
    // Matches the whole text, kind and name together: "stay:Grass" does not count "exit:Grass".
    int count(const std::string& e) const { return static_cast<int>(std::count(events.begin(), events.end(), e)); }
};

}  // namespace

OT_COMPONENT(ContactLog)

namespace {

class Contacts : public ::testing::Test {
protected:
    void SetUp() override { engine = makeEngine(); }
    // Takes the objects as comma-separated JSON without the surrounding brackets, which are added
    // here.
    Scene& scene(const std::string& objects) { return loadText(*engine, R"({"objects": [)" + objects + "]}"); }
    // The result of get is dereferenced unchecked, so the path must name an object that carries a
    // ContactLog.
    ContactLog& logOf(const std::string& path) { return *object(*engine, path).get<ContactLog>(); }
    std::unique_ptr<Engine> engine;
};

// Moves one solid box through a trigger in even steps and compares the new stay events of each
// frame with a table, then checks that both logs hold the same contacts and a single exit.
TEST_F(Contacts, TriggerStaysEveryStepWhileInsideAndExitsOnce) {
    scene(R"({"name": "Grass", "tag": "Limite", "collider": {"size": [1, 1, 1], "trigger": true},
              "components": [{"type": "ContactLog"}]},
             {"name": "Car", "position": [-3, 0, 0], "collider": {"size": [1, 1, 1]},
              "components": [{"type": "ContactLog"}]})");
    SceneObject& car = object(*engine, "Car");
    // The car drives through the trigger, 0.5 a frame: inside (touching) from x = -1 to 1.
    std::vector<int> staysPerFrame;
    // x runs from -3 to 3. The half sizes add up to 0.5 + 0.5 = 1, so frame 4 (x = -1) and frame 8
    // (x = 1) touch exactly, and steps of 0.5 have no rounding to blur those edges.
    for (int f = 0; f <= 12; ++f) {
        car.node.setPosition({-3 + 0.5f * f, 0, 0});
        // The log keeps growing, so the count before the step is subtracted to get this frame's
        // events alone.
        const int before = logOf("Car").count("stay:Grass");
        step(*engine);
        staysPerFrame.push_back(logOf("Car").count("stay:Grass") - before);
    }
    // Five ones, frames 4 to 8: bare touching at both ends counts as inside.
    const std::vector<int> expected = {0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0};
    EXPECT_EQ(staysPerFrame, expected);
    // Both sides hear of it, each given the other.
    EXPECT_EQ(logOf("Grass").count("stay:Car"), 5);
    EXPECT_EQ(logOf("Car").count("exit:Grass"), 1);
    EXPECT_EQ(logOf("Grass").count("exit:Car"), 1);
    EXPECT_EQ(logOf("Car").count("enter:Grass"), 0);  // a trigger never collides
    // The exit comes in the first step after leaving.
    EXPECT_EQ(logOf("Car").events.back(), "exit:Grass");
}

TEST_F(Contacts, SolidsCollideOnceWhenTheyBeginToTouch) {
    scene(R"({"name": "Player", "collider": {"size": [1, 1, 2]}, "components": [{"type": "ContactLog"}]},
             {"name": "Opponent", "position": [0, 0, 5], "collider": {"size": [1, 1, 2]},
              "components": [{"type": "ContactLog"}]})");
    SceneObject& op = object(*engine, "Opponent");
    // Each box reaches 1 along z, so 5 and 3 are apart and 1.9 is the first overlap; the last
    // three positions must add no event.
    for (float z : {5.0f, 3.0f, 1.9f, 1.0f, 0.5f, 1.5f}) {  // meets at 2, stays in contact
        op.node.setPosition({0, 0, z});
        step(*engine);
    }
    // Comparing the whole list also shows that solids get no stay or exit events here.
    EXPECT_EQ(logOf("Player").events, std::vector<std::string>{"enter:Opponent"});
    EXPECT_EQ(logOf("Opponent").events, std::vector<std::string>{"enter:Player"});
    // Apart, then together again: a second collision.
    op.node.setPosition({0, 0, 4});
    // This step at z = 4 lets the contact end; without it the move to 1 would only continue the
    // old one.
    step(*engine);
    op.node.setPosition({0, 0, 1});
    step(*engine);
    EXPECT_EQ(logOf("Player").count("enter:Opponent"), 2);
}

TEST_F(Contacts, OnlyActiveObjectsWithEnabledCollidersTouch) {
    Scene& s = scene(
        R"({"name": "Zone", "collider": {"size": [2, 2, 2], "trigger": true}, "components": [{"type": "ContactLog"}]},
                        {"name": "Off", "active": false, "collider": {"size": [1, 1, 1]}},
                        {"name": "Disabled", "collider": {"size": [1, 1, 1]}})");
    s.find("Disabled")->collider->enabled = false;
    step(*engine);
    EXPECT_TRUE(logOf("Zone").events.empty());
    // "Disabled" has the same place and size, so a list holding "stay:Off" alone shows that its
    // collider is still ignored.
    s.find("Off")->setActive(true);
    step(*engine);
    EXPECT_EQ(logOf("Zone").events, std::vector<std::string>{"stay:Off"});
}

TEST_F(Contacts, CollidersAreOrientedAndScaledWithTheirNodes) {
    // A stays unturned at the origin and reaches 0.5 along each axis; only B changes from case to
    // case.
    Scene& s = scene(R"({"name": "A", "collider": {"size": [1, 1, 1]}},
                        {"name": "B", "collider": {"size": [1, 1, 1]}})");
    Collider& a = *s.find("A")->collider;
    Collider& b = *s.find("B")->collider;
    Node& nb = s.find("B")->node;
    struct Case {
        Vec3 pos, euler, scale;
        bool touch;
    } cases[] = {
        {{1.1f, 0, 0}, {0, 0, 0}, {1, 1, 1}, false},
        {{1.1f, 0, 0}, {0, 45, 0}, {1, 1, 1}, true},  // the turned corner reaches 0.5 + 0.707
        {{1.25f, 0, 0}, {0, 45, 0}, {1, 1, 1}, false},
        {{2.0f, 0, 0}, {0, 0, 0}, {3, 1, 1}, true},  // stretched along x
        {{0, 0, 2.0f}, {0, 0, 0}, {3, 1, 1}, false},
        {{0, 0, 2.0f}, {0, 90, 0}, {3, 1, 1}, true},  // stretched along its own x, now along z
    };
    // Position, turn and scale are all set each time, so no case inherits from the one before.
    // With a scale of 3, B reaches 1.5 along its own x, and 1.5 + 0.5 = 2.0 is again a bare touch.
    for (const Case& c : cases) {
        nb.setPosition(c.pos);
        nb.setEuler(c.euler);
        nb.setScale(c.scale);
        // Asked directly with no engine step in between, so the answer has to follow the node
        // values just set.
        EXPECT_EQ(Physics::overlap(a, b), c.touch) << c.pos.x << "," << c.pos.z << " yaw " << c.euler.y;
    }
}

TEST(RayCast, NearestHitWithinTheMaximumDistance) {
    auto e = makeEngine();
    Scene& s = loadText(*e, R"({"objects": [
        {"name": "Near", "position": [0, 0, 5], "collider": {"size": [1, 1, 1]}},
        {"name": "Far", "position": [0, 0, 10], "collider": {"size": [1, 1, 1]}},
        {"name": "Turned", "position": [3, 0, 5], "euler": [0, 45, 0], "collider": {"size": [1, 1, 1]}}]})");
    Ray ray{{0, 0, 0}, {0, 0, 1}};
    RayHit hit;
    // The ray also passes through "Far"; the nearer front face, at 5 - 0.5 = 4.5, must win.
    ASSERT_TRUE(s.physics.raycast(s, ray, 60, hit));
    EXPECT_EQ(hit.object->name, "Near");
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-4f);
    // Just short of that face at 4.5, so the limit cuts the hit off.
    EXPECT_FALSE(s.physics.raycast(s, ray, 4.4f, hit));
    // Taking the first box out of play uncovers the one behind, whose face is at 10 - 0.5 = 9.5.
    s.find("Near")->setActive(false);
    ASSERT_TRUE(s.physics.raycast(s, ray, 60, hit));
    EXPECT_EQ(hit.object->name, "Far");
    EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);
    // Oriented box: its edge points at the ray.
    Ray side{{3, 0, 0}, {0, 0, 1}};
    ASSERT_TRUE(s.physics.raycast(s, side, 60, hit));
    EXPECT_EQ(hit.object->name, "Turned");
    // Half the diagonal of a unit square is about 0.707, so the edge is met at about 4.293 instead
    // of 4.5.
    EXPECT_NEAR(hit.distance, 5 - std::sqrt(0.5f), 1e-4f);
    // A ray that passes beside every box hits nothing.
    Ray miss{{0, 2, 0}, {0, 0, 1}};
    EXPECT_FALSE(s.physics.raycast(s, miss, 60, hit));
}

TEST(ScreenRay, ThroughTheCentreAndACorner) {
    auto e = makeEngine(1, 1280, 720);
    Scene& s = loadText(*e, R"({"objects": [
        {"name": "Cam", "position": [0, 1, -10], "camera": {"fov": 60}},
        {"name": "Box", "position": [0, 1, 0], "collider": {"size": [1, 1, 1]}}]})");
    const Vec2 screen(1280, 720);
    Ray r;
    ASSERT_TRUE(s.screenRay({640, 360}, screen, r));
    EXPECT_NEAR(r.origin.z, -10, 1e-5f);
    EXPECT_NEAR(r.direction.x, 0, 1e-5f);
    EXPECT_NEAR(r.direction.y, 0, 1e-5f);
    EXPECT_NEAR(r.direction.z, 1, 1e-5f);
    RayHit hit;
    EXPECT_TRUE(s.physics.raycast(s, r, 60, hit));
    // Bottom-left corner: down and to the left by the half field of view.
    ASSERT_TRUE(s.screenRay({0, 0}, screen, r));
    // The 60 degree field of view is vertical, so half of it gives t of about 0.577 for y; x is
    // widened by 1280 / 720 to about 1.026.
    const float t = std::tan(glm::radians(30.0f));
    const Vec3 want = glm::normalize(Vec3(-t * 1280 / 720, -t, 1));
    EXPECT_NEAR(r.direction.x, want.x, 1e-5f);
    EXPECT_NEAR(r.direction.y, want.y, 1e-5f);
    EXPECT_NEAR(r.direction.z, want.z, 1e-5f);
    // Ten units ahead, at the box's depth, this ray is more than 5 units off to the left and
    // below.
    EXPECT_FALSE(s.physics.raycast(s, r, 60, hit));
    // A camera turned by a yaw of 90 looks along +x.
    s.find("Cam")->node.setEuler({0, 90, 0});
    ASSERT_TRUE(s.screenRay({640, 360}, screen, r));
    EXPECT_NEAR(r.direction.x, 1, 1e-5f);
}

}  // namespace
