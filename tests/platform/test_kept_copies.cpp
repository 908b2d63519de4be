// Copies a scene keeps ready: a race that takes its opponents, figures and igloos from them
// runs exactly as one that builds every copy new, and a copy taken again is the template's.
#include "support/TestSupport.hpp"

#include "autopilot/Autopilot.hpp"
#include "cars/CarControles.hpp"
#include "cars/CarOponent.hpp"
#include "platform/Dump.hpp"

using namespace ot;
using namespace ot::test;

namespace {
// The race's state every 250 frames of an autopilot race (its spawns, removals, crashes and
// the snowy phase's figures included).
std::vector<std::string> raceStates(bool reuse, long frames) {
    auto e = makeEngine(11);
    load(*e, "PlayCarComum");
    e->scene()->reuseCopies = reuse;
    autopilot::Autopilot pilot;
    std::vector<std::string> out;
    for (long f = 0; f < frames; ++f) {
        pilot.drive(*e);
        step(*e);
        if (f % 250 == 249) {
            nlohmann::json j = dumpFrame(*e, f, {});
            j.erase("log");
            out.push_back(j.dump());
        }
    }
    return out;
}

// Every object of a copy, as the state dump shows it.
std::string treeState(SceneObject& root) {
    std::string out = dumpObject(root).dump();
    for (auto& c : root.children) out += treeState(*c);
    return out;
}
}  // namespace

TEST(KeptCopies, ARaceTakingKeptCopiesRunsAsOneBuildingThemNew) {
    const long frames = 60 * 60;  // into the snowy third phase
    const std::vector<std::string> kept = raceStates(true, frames), built = raceStates(false, frames);
    ASSERT_EQ(kept.size(), built.size());
    for (size_t i = 0; i < kept.size(); ++i) ASSERT_EQ(kept[i], built[i]) << "frame " << (i + 1) * 250 - 1;
}

TEST(KeptCopies, ACopyTakenAgainIsTheTemplatesState) {
    auto e = makeEngine(3);
    load(*e, "PlayCarComum");
    step(*e);
    auto* traffic = find<CarControles>(*e);
    ASSERT_TRUE(traffic && traffic->moldeOpCar);
    SceneObject& tmpl = *traffic->moldeOpCar;
    Scene& s = *e->scene();
    const int idle = s.idleCopies(tmpl);
    ASSERT_GT(idle, 0) << "the race keeps opponents ready";
    // A fresh copy's state, then the same copy worn: moved, painted, its fields changed.
    SceneObject* a = s.instantiate(tmpl);
    EXPECT_EQ(s.idleCopies(tmpl), idle - 1);
    const std::string fresh = treeState(*a);
    a->node.setPosition({3, 4, 5});
    a->node.setScale({2, 2, 2});
    a->setActive(false);
    if (SceneObject* body = a->child("Body")) {
        body->setActive(true);
        body->node.setEuler({0, 30, 0});
        if (SceneObject* part = body->child("BaseT")) part->renderer->setColor({0.1f, 0.2f, 0.3f, 1});
        if (body->collider) body->collider->size = {9, 9, 9};
    }
    auto* op = a->get<CarOponent>();
    ASSERT_NE(op, nullptr);
    op->posZ = -4;
    op->veloI = 0.3f;
    op->corS = 5;
    s.destroy(a);
    s.flushRemovals();
    EXPECT_EQ(s.idleCopies(tmpl), idle);
    // Taken again (the last one given back is the first taken): as it was when fresh.
    SceneObject* b = s.instantiate(tmpl);
    EXPECT_EQ(b, a) << "the same copy, not a new one";
    EXPECT_EQ(treeState(*b), fresh);
    EXPECT_FALSE(b->get<CarOponent>()->started()) << "its components start again";
    if (SceneObject* body = b->child("Body")) {
        ASSERT_TRUE(body->collider);
        EXPECT_EQ(body->collider->size, tmpl.child("Body")->collider->size);
        EXPECT_FALSE(body->removed());
    }
}
