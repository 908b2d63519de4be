// How a crash looks: a medium or heavy crash bursts smoke from the car and
// shakes the camera briefly; a light one (also every bump on the grass) does neither.
#include "RaceFixture.hpp"

#include "cars/ImpactoBatida.hpp"
#include "cars/LuzesNoite.hpp"
#include "cars/EscalaSuave.hpp"

using namespace ot;
using namespace ot::test;

TEST(CrashLook, MediumAndHeavyCrashesSmokeAndShakeThenSettleLightOnesDoNot) {
    struct Case {
        float v;
        bool burst;
        float settled;  // seconds after which everything is back at rest
    } cases[] = {{0.7f, true, 0.85f}, {0.35f, true, 0.55f}, {0.2f, false, 0.0f}};
    for (const Case& c : cases) {
        Race r;
        ASSERT_TRUE(r.ok());
        auto* look = find<ImpactoBatida>(*r.e);
        ASSERT_TRUE(look && look->camera && look->fumaca);
        r.step();
        const Vec3 rest = look->camera->localPosition();
        Renderer& puff = *look->fumaca->object()->renderer;
        EXPECT_FALSE(puff.enabled);
        SceneObject hit("op");
        hit.tag = "Cars";
        r.pista->Velo = c.v;
        r.car->onCollisionEnter(hit);
        float moved = 0;
        bool shown = false;
        for (int f = 0; f < 6; ++f) {
            r.step();
            const Vec3 d = look->camera->localPosition() - rest;
            moved = std::max(moved, std::fabs(d.x) + std::fabs(d.y));
            shown = shown || puff.enabled;
        }
        EXPECT_EQ(shown, c.burst) << c.v;
        EXPECT_EQ(moved > 0.01f, c.burst) << c.v;
        if (c.burst) {
            const Vec3 car = r.car->car->node.position();
            EXPECT_NEAR(look->fumaca->position().x, car.x, 1e-3f);
            EXPECT_GT(look->fumaca->position().z, car.z) << "the burst is at the front of the car";
        }
        r.step(static_cast<int>(c.settled * 60) + 2);
        EXPECT_FALSE(puff.enabled) << c.v;
        const Vec3 d = look->camera->localPosition() - rest;
        EXPECT_LT(std::fabs(d.x) + std::fabs(d.y), 1e-5f) << c.v;
    }
}

// The player's car lights up in the night phases, as the traffic does, and only then.
TEST(CarLook, PlayersLightsShowInTheNightPhasesOnly) {
    Race r;
    ASSERT_TRUE(r.ok());
    auto* lights = find<LuzesNoite>(*r.e);
    ASSERT_TRUE(lights && lights->luzes.size() >= 2);
    for (int phase : {1, 12, 13, 14, 15, 16}) {
        r.pista->cenario = phase;
        r.pista->timeMudaTempo = 100;
        r.step();
        for (Node* n : lights->luzes)
            EXPECT_EQ(n->object()->renderer->enabled, phase >= 13 && phase <= 15)
                << phase << " " << n->object()->path();
    }
}

// Opponents grow smoothly: the drawn size follows a curve through the middles of the depth
// table's steps, with no jump anywhere, while the car's node keeps the table's own steps.
TEST(CarLook, OpponentsGrowSmoothlyAsTheyComeNearer) {
    float last = EscalaSuave::scaleAt(7.0f);
    EXPECT_FLOAT_EQ(last, 0.3f);
    for (float z = 7.0f; z > -6.0f; z -= 0.01f) {
        const float s = EscalaSuave::scaleAt(z);
        EXPECT_GE(s, last - 1e-6f) << z;
        EXPECT_LT(s - last, 0.002f) << "a jump at depth " << z;
        last = s;
    }
    EXPECT_FLOAT_EQ(EscalaSuave::scaleAt(2.5f), 0.6f);
    EXPECT_FLOAT_EQ(EscalaSuave::scaleAt(-5.0f), 1.0f);
    Race r;
    ASSERT_TRUE(r.ok());
    r.step();
    r.stopSpawner(0.3f);
    r.pista->Velo = 0.8f;  // the car comes nearer by half a unit a frame
    CarOponent* op = r.opponent(5.9f);
    auto* smooth = op->object().get<EscalaSuave>();
    ASSERT_TRUE(smooth && smooth->corpo);
    ASSERT_NE(op->opCar, nullptr);
    for (int f = 0; f < 10; ++f) {
        r.step();
        ASSERT_EQ(r.opponents().size(), 1u);
        const Vec3 p = op->opCar->position();
        if (p.z >= 6.0f) continue;
        EXPECT_NEAR(op->opCar->scale().x * smooth->corpo->scale().x, EscalaSuave::scaleAt(p.z), 1e-4f) << p.z;
        EXPECT_NEAR(p.y + smooth->corpo->localPosition().y * op->opCar->scale().x,
                    EscalaSuave::heightAt(p.z, smooth->alturas), 1e-4f);
    }
}
