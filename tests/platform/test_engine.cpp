#include "support/DemoComponents.hpp"
#include "support/TestSupport.hpp"

#include "app/App.hpp"
#include "app/InputScript.hpp"

#include <nlohmann/json.hpp>
#include <fstream>
#include <cstring>
#include <functional>
#include <memory>
#include <glm/gtc/matrix_transform.hpp>
#include <sstream>

using namespace ot;
using namespace ot::test;

namespace {
// Compares axis by axis with a strict less-than, so a NaN on one axis makes the whole check fail
// instead of slipping through.
bool near(Vec3 a, Vec3 b, float eps = 1e-4f) { return glm::all(glm::lessThan(glm::abs(a - b), Vec3(eps))); }
}  // namespace

// ---- transforms ------------------------------------------------------------------------

TEST(Node, EulerOrderAndOwnAxes) {
    struct Case {
        Vec3 euler;
        Vec3 local;  // a direction in the node's own axes
        Vec3 world;  // where it points in the world
    } cases[] = {
        {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},  // positive yaw turns +z towards +x
        {{0, -90, 0}, {0, 0, 1}, {-1, 0, 0}},
        {{90, 0, 0}, {0, 0, 1}, {0, -1, 0}},  // positive pitch turns +z downwards
        {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},  // positive roll turns +x towards +y
        // z first, then x, then y: roll 90 then yaw 90 sends +x to +y (yaw leaves y alone)
        {{0, 90, 90}, {1, 0, 0}, {0, 1, 0}},
        // x then y: pitch 90 sends +y to +z, then yaw 90 sends +z to +x
        {{90, 90, 0}, {0, 1, 0}, {1, 0, 0}},
    };
    for (auto& c : cases) {
        SceneObject o("n");
        o.node.setEuler(c.euler);
        // The node starts at the origin and moves along its own axes, so its position afterwards
        // is the turned direction itself: yaw 90 and a step of (0,0,1) end at (1,0,0).
        o.node.translate(c.local);
        EXPECT_TRUE(near(o.node.position(), c.world)) << "euler " << c.euler.x << "," << c.euler.y << "," << c.euler.z;
    }
}

// Replays and the stored race hash depend on every bit of a rotation, signs of zero included:
// the Euler turn must give what the three glm turns multiplied give, for zero and signed-zero
// angles as for any other.
TEST(Node, EulerTurnIsGlmsToTheBit) {
    const Vec3 cases[] = {{0, 0, 0},       {0, 37.5f, 0}, {0, -0.0f, 0},    {-0.0f, 12, -0.0f}, {0, -179.99f, 0},
                          {90, 0, 0},      {0, 0, -45},   {10, 20, 30},     {-0.0f, -0.0f, -0.0f},
                          {0, 1e-40f, 0},  {0, 180, 0},   {-33, 0, 0.001f}, {0, 720.25f, 0},
                          {0, 270, 0},     {0, -300, 0},  {0, -1e-30f, 0},  {0, 90, -0.0f}};
    for (Vec3 d : cases) {
        const Vec3 r = glm::radians(d);
        const Quat glmTurn = glm::angleAxis(r.y, Vec3(0, 1, 0)) * glm::angleAxis(r.x, Vec3(1, 0, 0)) *
                             glm::angleAxis(r.z, Vec3(0, 0, 1));
        const Quat ours = eulerToQuat(d);
        EXPECT_EQ(std::memcmp(&ours, &glmTurn, sizeof ours), 0) << "euler " << d.x << "," << d.y << "," << d.z;
    }
}

// The road's pieces turn toward their chord without an arc tangent: the same turn as the yaw's
// Euler angle to a few float steps, a unit quaternion, every quarter included, and pointing back
// or nowhere must not divide by zero.
TEST(Node, YawTowardADirectionIsTheEulerYaw) {
    const Vec2 cases[] = {{0, 1},     {1, 0},     {-1, 0},     {0.3f, 7.5f}, {-2.5f, 0.01f}, {1e-6f, 1},
                          {-1e-6f, 1}, {3, -4},   {-0.2f, -9}, {1e-7f, -1},  {-1e-7f, -1},   {0, -1},
                          {0, 0},     {1e-20f, 1e-20f}};
    for (Vec2 c : cases) {
        const Quat ours = yawToward(c.x, c.y);
        const Quat euler = eulerToQuat({0, std::atan2(c.x, c.y) * 57.29578f, 0});
        const float dot = std::abs(glm::dot(ours, euler));  // q and -q are the same turn
        EXPECT_NEAR(dot, 1.0f, 1e-6f) << c.x << "," << c.y;
        EXPECT_NEAR(glm::length(ours), 1.0f, 1e-6f) << c.x << "," << c.y;
        EXPECT_EQ(ours.x, 0.0f);
        EXPECT_EQ(ours.z, 0.0f);
        // It turns +z along the direction.
        if (c.x != 0 || c.y != 0) {
            const Vec3 along = ours * Vec3(0, 0, 1), want = glm::normalize(Vec3(c.x, 0, c.y));
            EXPECT_TRUE(near(along, want)) << c.x << "," << c.y;
        }
    }
}

TEST(Node, RotateIsPostMultipliedAndTranslateIgnoresScale) {
    SceneObject o("n");
    // If translate took scale into account, the step of 1 below would end at (0,5,0) and not
    // (0,1,0).
    o.node.setScale({5, 5, 5});
    o.node.setEuler({0, 90, 0});
    o.node.rotate({-90, 0, 0});  // about the node's own x, which now points along world -z
    o.node.translate({0, 0, 1});  // own +z: pitched up then yawed: world +y
    EXPECT_TRUE(near(o.node.position(), {0, 1, 0}));
    // Wheels spin about their own axes: repeated small turns add up.
    SceneObject w("w");
    // Nine turns of 10 degrees make 90; the wider tolerance leaves room for the rounding error
    // that each quaternion product adds.
    for (int i = 0; i < 9; ++i) w.node.rotate({0, 10, 0});
    EXPECT_NEAR(w.node.euler().y, 90, 1e-3);
}

TEST(Node, ChildFollowsParentAndWorldPositionCanBeSet) {
    auto e = makeEngine();
    Scene& s = loadText(*e, R"({"objects":[{"name":"P","position":[1,0,0],"euler":[0,90,0],
        "children":[{"name":"C","position":[0,0,2]}]}]})");
    SceneObject& c = *s.find("P/C");
    // The parent's yaw of 90 turns the child's (0,0,2) into (2,0,0), and the parent's own x of 1
    // brings it to 3.
    EXPECT_TRUE(near(c.node.position(), {3, 0, 0}));
    c.node.setPosition({1, 5, 0});
    EXPECT_TRUE(near(c.node.position(), {1, 5, 0}));
    // Setting a world position has to be undone through the parent: (1,5,0) less the parent's
    // (1,0,0) is (0,5,0), and the yaw leaves y alone.
    EXPECT_TRUE(near(c.node.localPosition(), {0, 5, 0}));
}

// Nodes keep their world values between reads: every way of moving a node, or any node
// above it, must reach the grandchild's next read.
TEST(Node, GrandchildSeesEveryMoveAboveIt) {
    SceneObject g("G"), p("P"), c("C");
    g.node.attach(&p.node);
    p.node.attach(&c.node);
    c.node.setLocalPosition({0, 0, 1});
    auto fresh = [&] {  // the world position worked out from the local values alone
        Mat4 m(1);
        for (const Node* n = &c.node; n; n = n->parent())
            m = glm::translate(Mat4(1), n->localPosition()) * glm::mat4_cast(n->localRotation()) *
                glm::scale(Mat4(1), n->scale()) * m;
        return Vec3(m[3]);
    };
    const std::function<void()> moves[] = {
        [&] {
            g.node.setLocalPosition({2, 0, 0});
        },
        [&] {
            g.node.setEuler({0, 90, 0});
        },
        [&] {
            g.node.setScale({2, 2, 2});
        },
        [&] {
            p.node.rotate({0, 45, 0});
        },
        [&] {
            p.node.translate({0, 1, 0});
        },
        [&] {
            p.node.setPosition({0, 0, 5});
        },
        [&] {
            p.node.setLocalRotation(eulerToQuat({30, 0, 0}));
        },
        [&] {
            c.node.setRotation(eulerToQuat({0, 10, 0}));
        },
        [&] { g.node.detach(&p.node); },
        [&] { g.node.attach(&p.node); },
    };
    int i = 0;
    for (auto& move : moves) {
        (void)c.node.position();  // read, so a stale value would be kept
        (void)c.node.rotation();
        move();
        EXPECT_TRUE(near(c.node.position(), fresh(), 1e-4f)) << "move " << i;
        EXPECT_TRUE(near(Vec3(c.node.worldMatrix()[3]), fresh(), 1e-4f)) << "move " << i;
        ++i;
    }
}
// A move marks only the children read since they were last marked; every child, read or
// not, and a child moved to another parent while read, still sees each move above it.
TEST(Node, ChildrenReadOrUnreadSeeEveryMoveAboveThem) {
    SceneObject g("G"), a("A"), b("B");
    std::vector<std::unique_ptr<SceneObject>> kids;
    g.node.attach(&a.node);
    for (int i = 0; i < 6; ++i) {
        kids.push_back(std::make_unique<SceneObject>("k"));
        a.node.attach(&kids.back()->node);
        kids.back()->node.setLocalPosition({static_cast<float>(i), 1, 0});
    }
    auto fresh = [](const Node& n) {  // the world position from the local values alone
        Mat4 m(1);
        for (const Node* p = &n; p; p = p->parent())
            m = glm::translate(Mat4(1), p->localPosition()) * glm::mat4_cast(p->localRotation()) *
                glm::scale(Mat4(1), p->scale()) * m;
        return Vec3(m[3]);
    };
    const std::function<void()> moves[] = {
        [&] { a.node.setLocalPosition({0, 0, 3}); },
        [&] { g.node.setEuler({0, 90, 0}); },
        [&] { b.node.attach(&kids[2]->node); },  // read before: now under B
        [&] { a.node.setScale({2, 2, 2}); },
        [&] { b.node.setLocalPosition({5, 0, 0}); },
        [&] { a.node.attach(&kids[2]->node); },
        [&] { g.node.setLocalPosition({0, -1, 0}); },
    };
    int m = 0;
    for (auto& move : moves) {
        for (size_t i = 0; i < kids.size(); i += 2) (void)kids[i]->node.position();  // every other one read
        (void)kids[3]->node.worldMatrix();
        move();
        for (size_t i = 0; i < kids.size(); ++i)
            EXPECT_TRUE(near(kids[i]->node.position(), fresh(kids[i]->node), 1e-4f)) << "move " << m << " child " << i;
        ++m;
    }
}

// What is kept from the children's places (the bars' depths) and from a world matrix (a
// collider's box) is checked by these two counts: every move must show in them, a read never.
TEST(Node, ChildMovesAndWorldStampSeeEveryMoveAndNoRead) {
    SceneObject g("G"), p("P"), c("C"), other("O");
    g.node.attach(&p.node);
    p.node.attach(&c.node);
    const std::function<void()> moves[] = {
        [&] { c.node.setLocalPosition({0, 0, 1}); },
        [&] {
            c.node.setPosition({1, 0, 0});
            c.node.setPosition({2, 0, 0});
        },
        [&] { c.node.setScale({2, 1, 1}); },
        [&] { c.node.rotate({0, 5, 0}); },
        [&] { c.node.setRotation(eulerToQuat({0, 9, 0})); },
        [&] { p.node.setLocalPosition({0, 3, 0}); },
        [&] { g.node.setEuler({0, 30, 0}); },
        [&] { p.node.attach(&other.node); },
        [&] { p.node.detach(&other.node); },
        [&] { other.node.attach(&c.node); },  // taken away from P
        [&] { p.node.attach(&c.node); },
    };
    int i = 0;
    for (auto& move : moves) {
        const unsigned stamp = c.node.worldStamp();  // reads P's world too
        const unsigned before = p.node.childMoves();
        (void)c.node.position();
        (void)c.node.rotation();
        (void)c.node.worldMatrix();
        EXPECT_EQ(p.node.childMoves(), before) << "reads, move " << i;
        EXPECT_EQ(c.node.worldStamp(), stamp) << "reads, move " << i;
        move();
        EXPECT_NE(p.node.childMoves(), before) << "move " << i;
        const bool movesC = i < 7 || i >= 9;  // the others only come and go beside it
        if (movesC) {
            EXPECT_NE(c.node.worldStamp(), stamp) << "move " << i;
        }
        ++i;
    }
}

// ---- numbers ---------------------------------------------------------------------------

TEST(Numbers, RoundingHalvesToEven) {
    // Ties go to the even neighbour, so 1.5 and 2.5 both give 2, where rounding halves away from
    // zero would give 3 for the second. The last two values are not ties and go to the nearest
    // integer.
    struct {
        float in;
        int out;
    } cases[] = {{2.5f, 2}, {3.5f, 4}, {-2.5f, -2}, {0.5f, 0}, {1.5f, 2}, {355.6f, 356}, {-13.3f, -13}};
    for (auto c : cases) EXPECT_EQ(roundToInt(c.in), c.out) << c.in;
}

TEST(Numbers, RandomRanges) {
    Random r(7);
    bool sawLow = false, sawHigh = false;
    // With five possible values, 20000 draws leave practically no chance of missing an end, and
    // the fixed seed makes the run repeatable.
    for (int i = 0; i < 20000; ++i) {
        const int v = r.range(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3);  // [a, b) never yields b
        sawLow |= v == -2;
        sawHigh |= v == 2;
    }
    EXPECT_TRUE(sawLow && sawHigh);
    // An empty range gives back its lower bound, although [5, 5) holds no value.
    EXPECT_EQ(r.range(5, 5), 5);
    for (int i = 0; i < 1000; ++i) {
        // Float arguments pick the other overload, whose upper bound is allowed as a result,
        // unlike the integer one.
        const float f = r.range(0.25f, 0.5f);
        ASSERT_GE(f, 0.25f);
        ASSERT_LE(f, 0.5f);
    }
    EXPECT_EQ(r.range(0.32f, 0.32f), 0.32f);
    Random a(42), b(42);
    // Two generators with the same seed must agree draw by draw; recorded sessions can only replay
    // if this holds.
    for (int i = 0; i < 100; ++i) ASSERT_EQ(a.range(0, 1000), b.range(0, 1000));
}

// ---- scenes ----------------------------------------------------------------------------

TEST(SceneLoading, DemoSceneWithRepeatsPatternsAndPrefabs) {
    auto e = makeEngine();
    Scene& s = load(*e, "Demo");
    auto* hub = find<DemoHub>(*e);
    ASSERT_NE(hub, nullptr);
    // Stops the test here on a wrong count, because boxes[3] is read next.
    ASSERT_EQ(hub->boxes.size(), 4u);
    EXPECT_EQ(hub->boxes[3]->object()->path(), "Row/Box3");
    EXPECT_TRUE(near(hub->boxes[3]->position(), {2.5f, 0, 0}));
    EXPECT_EQ(hub->first, hub->boxes[0]);
    EXPECT_FLOAT_EQ(hub->speed, 0.5f);
    ASSERT_NE(hub->molde, nullptr);
    EXPECT_EQ(s.findTemplate("DemoThing"), hub->molde);
    auto* t = hub->molde->get<DemoThing>();
    ASSERT_NE(t, nullptr);
    // References inside a template point at the template's own parts. The copy test below relies
    // on this to tell a remapped pointer from one that was merely copied.
    EXPECT_EQ(t->part, &hub->molde->child("Part")->node);
    EXPECT_EQ(t->self, hub->molde);
    EXPECT_EQ(s.find("DemoThing"), nullptr);  // templates are not scene objects
}

TEST(SceneLoading, NamesOutsideTheScenesFolderAreRefused) {
    auto e = makeEngine();
    // Covers a climb out of the folder, an absolute path, a subfolder, an empty name, a space and
    // a file extension.
    for (const char* bad : {"../etc/passwd", "/tmp/x", "prefabs/DemoThing", "", "a b", "Demo.json"}) {
        try {
            e->loadSceneNow(bad);
            ADD_FAILURE() << bad;
        } catch (const SceneError& err) {
            // The wording matters: a missing file throws SceneError too, so the type alone would
            // not show that the name itself was refused.
            EXPECT_NE(std::string(err.what()).find("bad scene name"), std::string::npos) << err.what();
        }
    }
    EXPECT_THROW(e->loadSceneNow("NoSuchScene"), SceneError);
}

TEST(SceneLoading, BadFilesFailWithOneMessageNamingFileObjectAndField) {
    struct Case {
        const char* json;
        // Each of these pieces must appear somewhere in the message. For example, B{0..2} asks for
        // B1 while only B0 exists, so the error has to name 'B1' and not just the pattern.
        std::vector<std::string> mentions;
    } cases[] = {
        {R"({"objects":[{"name":"A","components":[{"type":"Nope"}]}]})",
         {"scenes/Bad.json", "'A'", "unknown component 'Nope'"}},
        {R"({"objects":[{"name":"A","components":[{"type":"DemoHub","sped":1}]}]})",
         {"scenes/Bad.json", "'A'", "DemoHub", "unknown field 'sped'"}},
        {R"({"objects":[{"name":"A","components":[{"type":"DemoHub","speed":"fast"}]}]})",
         {"'A'", "field 'speed'", "expected a number"}},
        {R"({"objects":[{"name":"A","components":[{"type":"DemoHub","first":"Nowhere/X"}]}]})",
         {"'A'", "field 'first'", "reference to nothing: 'Nowhere/X'"}},
        {R"({"objects":[{"name":"A","components":[{"type":"DemoHub","boxes":"B{0..2}"}]},{"name":"B0"}]})",
         {"field 'boxes'", "'B1'"}},
        {R"({"objects":[{"name":"A","renderer":{"mesh":"teapot"}}]})", {"'A'", "renderer.mesh", "teapot"}},
        {R"({"objects":[{"name":"A","renderer":{"texture":"no_such_texture"}}]})", {"'A'", "no_such_texture"}},
        {R"({"objects":[{"name":"A","positon":[0,0,0]}]})", {"'A'", "unknown field 'positon'"}},
        {R"({"objects":[{"name":"A","children":[{"name":"B","components":[{"type":"DemoHub","molde":"prefab:../x"}]}]}]})",
         {"'A/B'", "molde"}},
        {R"({"objects":[{"name":"A"})", {"scenes/Bad.json", "not valid JSON"}},
        {R"({"include":["../../etc/passwd"]})", {"scenes/Bad.json", "include"}},
    };
    for (auto& c : cases) {
        // A new engine for each case, so that whatever a failed load leaves behind can't affect
        // the next one.
        auto e = makeEngine();
        try {
            loadText(*e, c.json, "Bad");
            ADD_FAILURE() << "loaded: " << c.json;
        } catch (const SceneError& err) {
            const std::string msg = err.what();
            // The message must stay on one line, even when it passes on a JSON parser's complaint.
            EXPECT_EQ(msg.find('\n'), std::string::npos) << msg;
            for (auto& m : c.mentions) EXPECT_NE(msg.find(m), std::string::npos) << "'" << m << "' not in: " << msg;
        }
    }
}

TEST(Copies, TemplateCopyRemapsReferencesIntoTheCopy) {
    auto e = makeEngine();
    Scene& s = load(*e, "Demo");
    SceneObject* tmpl = find<DemoHub>(*e)->molde;
    // Changed on the template before copying, so a hits of 3 in the copy can only have come from
    // the template as it is now.
    tmpl->get<DemoThing>()->hits = 3;
    SceneObject* a = s.instantiate(*tmpl);
    SceneObject* b = s.instantiate(*tmpl);
    ASSERT_NE(a, b);
    auto* ca = a->get<DemoThing>();
    EXPECT_EQ(ca->part, &a->child("Part")->node);  // own part, not the template's
    EXPECT_EQ(ca->self, a);
    EXPECT_EQ(ca->hits, 3);  // plain fields copied
    EXPECT_TRUE(near(a->node.position(), {0, 1, 5}));  // the template's own position
    EXPECT_NE(b->get<DemoThing>()->part, ca->part);
    // Both copies carry the template's name; the lookup gives the one made first.
    EXPECT_EQ(s.find("DemoThing"), a);
    // The copy starts in the next frame.
    EXPECT_FALSE(ca->started());
    step(*e);
    EXPECT_TRUE(ca->started());
}

TEST(Copies, RemovalTakesEffectAtTheEndOfTheFrame) {
    auto e = makeEngine();
    Scene& s = load(*e, "Demo");
    SceneObject* a = s.instantiate(*find<DemoHub>(*e)->molde);
    const int before = s.liveObjects();
    s.destroy(a);
    EXPECT_EQ(s.liveObjects(), before);  // still there during the frame
    EXPECT_TRUE(a->removed());
    s.destroy(a);  // twice is harmless
    // No frame is stepped in this test, so the removal that belongs to the end of a frame is
    // triggered by hand.
    s.flushRemovals();
    EXPECT_EQ(s.liveObjects(), before - 2);  // the copy and its part
    EXPECT_EQ(s.find("DemoThing"), nullptr);
}

// The main camera is the first active main camera in scene order, whether the scene's lists
// are up to date or not, as its camera object goes off and on.
TEST(Copies, MainCameraIsTheFirstActiveMainCameraInSceneOrder) {
    auto e = makeEngine();
    Scene& s = load(*e, "PlayCarComum");
    auto walked = [&] {
        Camera* found = nullptr;
        s.visit([&](SceneObject& o) {
            if (!found && o.camera && o.camera->main && o.activeInHierarchy()) found = o.camera.get();
        });
        return found;
    };
    (void)s.objects();  // the lists up to date
    Camera* cam = s.mainCamera();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam, walked());
    cam->object->setActive(false);
    EXPECT_EQ(s.mainCamera(), walked());
    EXPECT_NE(s.mainCamera(), cam);
    cam->object->addChild(std::make_unique<SceneObject>("new"));  // the lists out of date
    EXPECT_EQ(s.mainCamera(), walked());
    cam->object->setActive(true);
    EXPECT_EQ(s.mainCamera(), cam);
    (void)s.objects();
    EXPECT_EQ(s.mainCamera(), cam);
}

TEST(Messages, NamedMessagesWithAndWithoutReceiver) {
    auto e = makeEngine();
    Scene& s = load(*e, "Demo");
    SceneObject* a = s.instantiate(*find<DemoHub>(*e)->molde);
    EXPECT_TRUE(a->send("Hit", true));
    EXPECT_EQ(a->get<DemoThing>()->hits, 1);
    // Empties the log, so the next check sees only what the following send writes.
    e->log.takeNew();
    EXPECT_FALSE(a->send("Fly", false));
    EXPECT_TRUE(e->log.takeNew().empty());
    // Nobody receives OnClick, so the result is false just as for Fly; the second argument decides
    // whether that is also logged. The one line must name both the message and the object.
    EXPECT_FALSE(a->send("OnClick", true));
    auto lines = e->log.takeNew();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("OnClick"), std::string::npos);
    EXPECT_NE(lines[0].find("DemoThing"), std::string::npos);
}

// ---- the frame ---------------------------------------------------------------------------

namespace {
// Tracer writes through this without a null check, so it must point at a live vector whenever a
// frame with a Tracer runs.
std::vector<std::string>* gTrace = nullptr;
struct Tracer : ComponentT<Tracer> {
    static constexpr const char* kType = "Tracer";
    std::string id;
    template <class V> void fields(V& v) { v("id", id); }
    void start() override { gTrace->push_back("start " + id); }
    void update() override {
        gTrace->push_back("update " + id);
        if (id == "a" && !spawned) {
            // Set before the copy is made, so the copy carries true and does not copy itself in
            // turn. The other way round, each copy would spawn another.
            spawned = true;
            instantiate(&object());  // a copy made in a frame starts in the next one
        }
    }
    void onGui() override { gTrace->push_back("gui " + id); }
    bool spawned = false;
};
}  // namespace
OT_COMPONENT(Tracer)

TEST(Frame, StartThenUpdateInSceneOrderThenGuiAndCopiesNextFrame) {
    std::vector<std::string> trace;
    gTrace = &trace;
    auto e = makeEngine();
    loadText(*e, R"({"objects":[{"name":"A","components":[{"type":"Tracer","id":"a"}]},
        {"name":"B","active":false,"components":[{"type":"Tracer","id":"off"}]},
        {"name":"C","components":[{"type":"Tracer","id":"c"}]}]})");
    step(*e);
    // Both starts come before the first update, and the inactive B leaves no trace at all. The
    // copy made during A's update is missing too, since it has not started yet.
    std::vector<std::string> first{"start a", "start c", "update a", "update c", "gui a", "gui c"};
    EXPECT_EQ(trace, first);
    trace.clear();
    step(*e);
    // The copy of A (spawned=true copied along) starts before the frame steps.
    std::vector<std::string> second{"start a", "update a", "update c", "update a", "gui a", "gui c", "gui a"};
    // The copy shares the id "a" but sits at the end of the scene, so its update and gui lines
    // follow those of c.
    EXPECT_EQ(trace, second);
    // The vector is local to this test, and the pointer would dangle once it returns.
    gTrace = nullptr;
}

TEST(Frame, TimeScaleZeroGivesZeroFrameTime) {
    auto e = makeEngine();
    loadText(*e, R"({"objects":[]})");
    e->time.setTimeScale(0);
    e->time.beginFrame(0.016f);
    EXPECT_EQ(e->time.deltaTime(), 0.0f);
    // The scale is applied when the frame time is read: raising it to 1 brings back 0.016 without
    // another beginFrame.
    e->time.setTimeScale(1);
    EXPECT_FLOAT_EQ(e->time.deltaTime(), 0.016f);
}

TEST(Frame, SceneLoadHappensAtTheEndOfTheFrame) {
    auto e = makeEngine();
    load(*e, "Demo");
    e->requestScene("Demo");
    Scene* before = e->scene();
    step(*e);
    // The running and the requested scene share a name, so only the changed pointer shows that a
    // new one was loaded.
    EXPECT_NE(e->scene(), before);
    EXPECT_EQ(e->scene()->name(), "Demo");
}

TEST(Frame, ASceneWhoseDataIsNotThereYetWaitsWhileTheRunningSceneGoesOn) {
    auto e = makeEngine();
    load(*e, "Demo");
    bool arrived = false;
    e->sceneReady = [&](const std::string& name) { return name != "Demo" || arrived; };
    e->requestScene("Demo");
    Scene* before = e->scene();
    const long frames = e->time.frameCount();
    step(*e);
    step(*e);
    EXPECT_EQ(e->scene(), before);
    EXPECT_EQ(e->time.frameCount(), frames + 2);  // the old scene kept running
    EXPECT_EQ(e->pendingScene(), "Demo");
    // The hook holds this flag by reference, so the next step gets a yes and swaps the scenes at
    // its end.
    arrived = true;
    step(*e);
    EXPECT_NE(e->scene(), before);
    EXPECT_EQ(e->pendingScene(), "");
}

// ---- input -------------------------------------------------------------------------------

TEST(InputBindings, EveryBindingReachesTheSameLogicalKey) {
    struct {
        Key physical;
        Key logical;
    } cases[] = {
        {Key::Up, Key::W},       {Key::PadRightTrigger, Key::W}, {Key::PadA, Key::W},
        {Key::Down, Key::S},     {Key::PadLeftTrigger, Key::S},  {Key::PadB, Key::S},
        {Key::Left, Key::A},     {Key::PadLeft, Key::A},         {Key::Right, Key::D},
        {Key::PadRight, Key::D}, {Key::P, Key::Escape},          {Key::PadStart, Key::Escape},
    };
    for (auto c : cases) {
        Input in;
        in.setKey(c.physical, true);
        EXPECT_TRUE(in.key(c.logical)) << keyName(c.physical);
        EXPECT_TRUE(in.keyDown(c.logical));
        in.endFrame();
        in.setKey(c.physical, false);
        EXPECT_FALSE(in.key(c.logical));
        EXPECT_TRUE(in.keyUp(c.logical)) << keyName(c.physical);
    }
}

TEST(InputBindings, TwoBindingsHeldTogetherCountOnce) {
    Input in;
    in.setKey(Key::W, true);
    in.setKey(Key::PadRightTrigger, true);
    EXPECT_TRUE(in.key(Key::W));
    // Ends the frame with both keys down, so the release below is judged in a frame of its own.
    in.endFrame();
    in.setKey(Key::W, false);  // the trigger still holds it
    EXPECT_TRUE(in.key(Key::W));
    EXPECT_FALSE(in.keyUp(Key::W));
    in.endFrame();
    in.setKey(Key::PadRightTrigger, false);
    EXPECT_TRUE(in.keyUp(Key::W));
    EXPECT_TRUE(in.physicalKey(Key::Up) == false && in.key(Key::Up) == false);
}

// Inputs the fuzzers found crashing once; each must now fail with one clear message.
TEST(FuzzRegressions, SceneFilesThatOnceCrashedTheLoaderFailCleanly) {
    const std::string dir = std::string(OT_SOURCE_DIR) + "/fuzz/regressions";
    for (const char* name : {"scene-number-overflow.json", "scene-pattern-range.json"}) {
        std::ifstream f(dir + "/" + name, std::ios::binary);
        ASSERT_TRUE(f) << name;
        // The extra parentheses around the first iterator keep this from being read as a function
        // declaration.
        const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        auto e = makeEngine();
        EXPECT_THROW(loadSceneFromText(*e, "Fuzz", text, "scenes/Fuzz.json"), SceneError) << name;
    }
}
