// The test car, the test traffic, the road-edge pairs and the touch arrows of the options
// screen, each against the race rule it shares.
#include "DriveFixture.hpp"

#include "cars/CarBehaviour.hpp"
#include "cars/TouchButton.hpp"
#include "track/PistaLines.hpp"

using namespace drive;

namespace {

// Sideways movement of one frame of the race car and of the test car, both steering right
// at the same speed with the same divisor.
float raceCarStep(float velo) {
    auto e = ot::test::makeEngine();
    ot::test::load(*e, "PlayCarComum");
    auto* pista = ot::test::find<PistaLines>(*e);
    auto* car = ot::test::find<CarBehaviour>(*e);
    EXPECT_TRUE(pista && car);
    if (!pista || !car) return 0;
    ot::test::press(*e, ot::Key::D);
    ot::test::step(*e);
    pista->Velo = velo;
    ot::test::step(*e);  // D sets the steering value for the next position step
    const float x0 = car->car->node.position().x;
    pista->Velo = velo;
    ot::test::step(*e);
    return car->car->node.position().x - x0;
}

}  // namespace

TEST_F(Drive, TestCarMovesTwiceTheRaceCarsStep) {
    traffic->object().setActive(false);
    ot::test::press(*e, ot::Key::D);
    step();
    pista->Velo = 0.1f;
    step();
    EXPECT_FLOAT_EQ(car->desL, 0.135f);
    EXPECT_FLOAT_EQ(car->desFator, 2.6f);
    const float x0 = car->car->node.position().x;
    step();
    const float moved = car->car->node.position().x - x0;
    EXPECT_NEAR(moved, 2 * 0.135f / 2.6f, 1e-5f);
    EXPECT_NEAR(moved, 2 * raceCarStep(0.1f), 1e-5f);
}

TEST_F(Drive, TestCarIsHeldWithinThreePointOne) {
    traffic->object().setActive(false);
    step();
    for (float x : {3.1f, 3.5f, -3.1f, -4.0f}) {
        car->car->node.setPosition({x, car->car->node.position().y, car->carPZ});
        car->desL = 0;
        step();
        EXPECT_FLOAT_EQ(car->car->node.position().x, x > 0 ? 3.1f : -3.1f) << x;
        EXPECT_FLOAT_EQ(car->carPX, x > 0 ? 3.1f : -3.1f) << x;
    }
}

TEST_F(Drive, OnlyACarCrashesButAnyContactIsHandedToTheNextOpponent) {
    step();
    ot::SceneObject post("Post");
    post.tag = "Limite";
    pista->Velo = 0.5f;
    car->onCollisionEnter(post);
    EXPECT_TRUE(car->colideCar);
    EXPECT_FALSE(car->pauseBatida);
    EXPECT_FLOAT_EQ(car->timePause, 2);

    struct Case {
        float velo, pause;
        const char* sound;
    } cases[] = {{0.5f, 2, "crash_heavy"},
                 {0.43f, 1, "crash_medium"},
                 {0.28f, 0.6f, "crash_light"},
                 {-0.01f, 0.6f, "crash_light"}};
    ot::SceneObject other("Other");
    other.tag = "Cars";
    for (const Case& c : cases) {
        pista->Velo = c.velo;
        car->onCollisionEnter(other);
        EXPECT_TRUE(car->pauseBatida) << c.velo;
        EXPECT_FLOAT_EQ(car->timePause, c.pause) << c.velo;
        ASSERT_NE(car->object().audio->clip(), nullptr);
        EXPECT_EQ(car->object().audio->clip()->name, c.sound) << c.velo;
    }

    // The first opponent to run takes the player's speed as its own and clears the flag.
    auto* op = e->scene()->instantiate(*traffic->moldeOpCar)->get<OptCarOponent>();
    ASSERT_NE(op, nullptr);
    op->carC = traffic;
    op->posZ = 6.5f;
    car->colideCar = true;
    car->pauseBatida = false;
    pista->Velo = 0.6f;
    traffic->object().setActive(false);
    step();
    EXPECT_FALSE(car->colideCar);
    EXPECT_FLOAT_EQ(op->veloI, 0.6f);
}

TEST_F(Drive, CrashPauseBrakesTheTestTrackAndEnds) {
    traffic->object().setActive(false);
    step();
    ot::SceneObject other("Other");
    other.tag = "Cars";
    pista->Velo = 0.2f;
    car->onCollisionEnter(other);
    steps(25);  // about 0.009 a frame off the speed, never below 0
    EXPECT_EQ(pista->Velo, 0.0f);
    EXPECT_TRUE(car->pauseBatida);
    steps(13);  // a little over 0.6 s in all
    EXPECT_FALSE(car->pauseBatida);
    EXPECT_FLOAT_EQ(car->timePause, 2);
}

TEST_F(Drive, NoOpponentAtExactlyTheTrafficSpeedAndOneEveryFourAndAHalfSecondsAbove) {
    step();
    pista->Velo = 0.32f;
    steps(40, 0.5f);
    EXPECT_EQ(ot::test::count<OptCarOponent>(*e), 0);
    EXPECT_EQ(traffic->timeSpawCar, 0.0f);

    pista->Velo = 0.33f;
    steps(8, 0.5f);
    EXPECT_EQ(ot::test::count<OptCarOponent>(*e), 0);
    EXPECT_FLOAT_EQ(traffic->timeSpawCar, 4.0f);
    step(0.5f);
    EXPECT_EQ(ot::test::count<OptCarOponent>(*e), 1);
    EXPECT_EQ(traffic->timeSpawCar, 0.0f);
    steps(9, 0.5f);
    EXPECT_EQ(ot::test::count<OptCarOponent>(*e), 2);
    EXPECT_FLOAT_EQ(traffic->carRangV1, 0.32f);
    EXPECT_FLOAT_EQ(traffic->timeInstance, 4.5f);

    // A new test opponent drives at the traffic speed from depth 7, on the test road's heights.
    OptCarOponent* op = nullptr;
    e->scene()->visit([&](ot::SceneObject& o) {
        if (auto* c = o.get<OptCarOponent>(); c && !op) op = c;
    });
    ASSERT_NE(op, nullptr);
    EXPECT_FLOAT_EQ(op->veloI, 0.32f);
    EXPECT_EQ(op->object().tag, "Cars");
    EXPECT_GE(op->corS, 0);
    EXPECT_LT(op->corS, 8);
    ASSERT_NE(op->baseT->object()->renderer, nullptr);
    EXPECT_EQ(op->baseT->object()->renderer->material.color, op->cor);
    // No light look is ever switched here: the parts keep the template's ordinary look.
    ASSERT_EQ(op->carPeca.size(), 13u);
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(op->carPeca[i]->object()->renderer->enabled, i <= 4 || i >= 11) << "part " << i;
}

TEST_F(Drive, PassingSoundPlaysOnBarsFourToSixOnly) {
    step();
    traffic->object().setActive(false);  // its copies still run; no new ones
    pista->Velo = 0.32f;  // the opponent keeps its depth
    ot::AudioSource* passing = traffic->object().audio.get();
    ASSERT_NE(passing, nullptr);
    // From bar 2 on: nearer than that an opponent has already left the strip behind.
    for (int bar = 2; bar < 12; ++bar) {
        auto* op = e->scene()->instantiate(*traffic->moldeOpCar)->get<OptCarOponent>();
        ASSERT_NE(op, nullptr);
        op->carC = traffic;
        // Between bar `bar` and the next, away from the test car's own depth.
        const float z = pista->line[bar]->position().z + 0.08f;
        op->posZ = z;
        op->object().node.setPosition({0, -9.1f, z});
        const int before = passing->plays;
        step();
        EXPECT_EQ(op->n, bar);
        EXPECT_EQ(passing->plays > before, bar >= 4 && bar <= 6) << "bar " << bar;
        EXPECT_EQ(passing->clip() ? passing->clip()->name : "", "pass_fwd");
        ASSERT_EQ(ot::test::count<OptCarOponent>(*e), 1);
        e->scene()->destroy(&op->object());
        step();
    }
}

TEST_F(Drive, OpponentsLeavingTheStripAreRemovedAndCountNothing) {
    step();
    traffic->object().setActive(false);
    auto* op = e->scene()->instantiate(*traffic->moldeOpCar)->get<OptCarOponent>();
    op->carC = traffic;
    op->posZ = -5.0f;
    pista->Velo = 0.6f;  // faster than the test traffic: it falls behind
    steps(3);
    EXPECT_EQ(ot::test::count<OptCarOponent>(*e), 0);
}

TEST_F(Drive, RoadEdgePairsStepAlongTheTestStripWhateverThePauseFlag) {
    auto* pair = ot::test::find<OptCoisasNaPista>(*e);
    ASSERT_NE(pair, nullptr);
    traffic->object().setActive(false);
    step();
    GameControles::gamePausado = true;  // nothing on the options screen obeys it
    pair->n = 10;
    pista->Velo = 1.2f;
    step();
    EXPECT_EQ(pair->n, 74);  // 10 -> 9 -> 8 -> 6 -> 3 -> -1, not above 2, so 79, then 74
    step();
    EXPECT_EQ(pair->n, 58);
    const ot::Node* bar = pista->line[74];
    EXPECT_FLOAT_EQ(pair->c1->position().x, bar->position().x + bar->scale().x * pair->pos);
    EXPECT_FLOAT_EQ(pair->c2->position().x, bar->position().x - bar->scale().x * pair->pos);
    EXPECT_FLOAT_EQ(pair->c1->position().y, bar->position().y + pair->altura);
}

TEST(TestTouchArrows, RegionsAreTheRacesOnEveryScreen) {
    for (auto [w, h] : {std::pair{800, 480}, std::pair{1280, 720}, std::pair{1920, 1080}}) {
        auto e = ot::test::makeEngine(1, w, h);
        ot::test::load(*e, "TelaOptions");
        ot::test::step(*e);
        auto* opt = ot::test::find<OptTouchButton>(*e);
        ASSERT_NE(opt, nullptr);
        auto r = ot::test::makeEngine(1, w, h);
        ot::test::load(*r, "PlayCarComum");
        ot::test::step(*r);
        auto* race = ot::test::find<TouchButton>(*r);
        ASSERT_NE(race, nullptr);
        ASSERT_GE(opt->posSeta.size(), 5u);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(opt->posSeta[i], race->posSeta[i]) << w << "x" << h << " region " << i;
        if (w == 800) {
            const ot::Vec4 worked[5] = {
                {525, 60, 650, 150}, {525, 0, 650, 60}, {675, 0, 800, 150}, {150, 0, 275, 150}, {0, 0, 125, 150}};
            for (int i = 0; i < 5; ++i) EXPECT_EQ(opt->posSeta[i], worked[i]) << i;
        }
    }
}

TEST(TestTouchArrows, TouchesDriveTheTestTrackAndCarAndLightTheArrows) {
    auto e = ot::test::makeEngine(1, 800, 480);
    ot::test::load(*e, "TelaOptions");
    auto* opt = ot::test::find<OptTouchButton>(*e);
    auto* pista = ot::test::find<OptPistaLines>(*e);
    auto* car = ot::test::find<OptCarBehaviour>(*e);
    ASSERT_TRUE(opt && pista && car);
    ot::test::step(*e);
    GameControles::gamePausado = true;  // the test drive does not pause
    e->input.touchEvent(1, ot::TouchPhase::Began, {600, 100});
    ot::test::step(*e);
    const float v1 = pista->Velo;
    EXPECT_GT(v1, 0.0f);
    EXPECT_EQ(textureOf(opt->setaCima), "arrow_up_on");
    ot::test::step(*e);  // stationary touches act too
    EXPECT_GT(pista->Velo, v1);

    // A second finger on the left steers left; lifting one turns every arrow off.
    e->input.touchEvent(2, ot::TouchPhase::Began, {60, 10});
    ot::test::step(*e);
    EXPECT_LT(car->desL, 0.0f);
    EXPECT_EQ(textureOf(opt->setaEsq), "arrow_left_on");
    e->input.touchEvent(1, ot::TouchPhase::Ended, {600, 100});
    e->input.touchEvent(2, ot::TouchPhase::Ended, {60, 10});
    ot::test::step(*e);
    EXPECT_EQ(textureOf(opt->setaCima), "arrow_up_off");
    EXPECT_EQ(textureOf(opt->setaEsq), "arrow_left_off");
    EXPECT_EQ(textureOf(opt->setaDir), "arrow_right_off");
    EXPECT_EQ(textureOf(opt->setaBaixo), "arrow_down_off");
}
