/*
 * Checks the rules of the traffic cars at two levels: functions of oppcore are called directly
 * with tables of cases or hand-built nodes, and the same rules are then watched on opponents in
 * the loaded race scene. The scene tests step once, stop the spawner, which also fixes the traffic
 * speed, set the player's speed and make their own opponent. An opponent starts in the frame after
 * it is made and draws its lane there, so tests that need a certain lane write posCar after that
 * step. Movement depends on the player's speed minus the opponent's, so equal speeds hold an
 * opponent at its depth.
 */
#include "RaceFixture.hpp"

#include <cmath>
#include <cstring>

#include "cars/OpponentCore.hpp"
#include "track/TrackCore.hpp"
#include "state/GameControles.hpp"

#include <memory>
#include <set>

using namespace ot;
using namespace ot::test;

// The border speed 0.25 still counts as slow and 0.2501 no longer does. A player at exactly x = 0
// counts as left of the centre.
TEST(OpponentLane, DrawnByThePlayersSpeedAndSide) {
    struct Case {
        float v, x;
        std::set<int> lanes;
    } cases[] = {
        {0.25f, 0.01f, {-2, -1}},  // slow, player right of the centre: left half
        {0.1f, 0.0f, {1, 2}},  // slow, player at or left of the centre: right half
        {-0.02f, -2.0f, {1, 2}},
        {0.2501f, 1.0f, {-2, -1, 0, 1, 2}},
    };
    for (const Case& c : cases) {
        Random rnd(3);
        std::set<int> seen;
        // Comparing whole sets checks both ways: no lane outside the expected ones turns up, and
        // none of them is missing. With 400 draws over at most five lanes a missing lane is not
        // bad luck, and the fixed seed makes the result repeat.
        for (int i = 0; i < 400; ++i) seen.insert(oppcore::drawLane(rnd, c.v, c.x));
        EXPECT_EQ(seen, c.lanes) << c.v << " " << c.x;
    }
}

TEST(OpponentLane, StartDrawsLaneColourAndSpeedInThatOrder) {
    Race r(11);
    ASSERT_TRUE(r.ok());
    r.step();
    r.stopSpawner(0.3f);
    // stopSpawner sets both ends of the speed range to 0.3. Without a wider range the drawn speed
    // would be 0.3 whatever the generator gave, and the check on the third draw would prove
    // nothing.
    r.traffic->carRangV2 = 0.4f;
    r.pista->Velo = 0.1f;
    Node& player = r.car->node();
    // At speed 0.1 with the player right of the centre, the lane comes from the left half, which
    // is why the replay below draws from -2 up to but not including 0.
    player.setPosition({1.0f, player.position().y, player.position().z});
    CarOponent* op = r.opponent(3);
    // A copy of the generator in the state start() will find it in. Replaying the same ranges
    // gives the same values only if start() draws in this order and draws nothing else in between.
    // Calling start() directly, not through a frame, keeps other components from drawing first.
    Random replay = r.e->random;
    op->start();
    const int lane = replay.range(-2, 0);
    const int colour = replay.range(0, 8);
    const float speed = replay.range(0.3f, 0.4f);
    EXPECT_EQ(op->posCar, lane);
    EXPECT_EQ(op->corS, colour);
    EXPECT_EQ(op->veloI, speed);
    const Color* palette[8] = {&op->c1, &op->c2, &op->c3, &op->c4, &op->c5, &op->c6, &op->c7, &op->c8};
    EXPECT_EQ(op->cor, *palette[colour]);
    for (Node* part : {op->aeroFole, op->baseAeroFole, op->baseT, op->baseF})
        EXPECT_EQ(part->object()->renderer->material.color, op->cor);
}

// The last argument of barUnder is the bar to fall back on. Both comparisons are strict, so a
// depth exactly on a bar belongs to no pair. For example, -5.4 lies between bar 0 at -5.5 and bar
// 1 at -5.25 and gives 0, while -3.0 is bar 10 itself and gives back 33.
TEST(OpponentBar, StrictlyBetweenTwoBarsOrKeepsTheLastOne) {
    std::vector<std::unique_ptr<SceneObject>> bars;
    std::vector<Node*> line;
    for (int i = 0; i < 80; ++i) {
        bars.push_back(std::make_unique<SceneObject>("b"));
        bars.back()->node.setPosition({0, 0, -5.5f + 0.25f * i});  // exact in binary
        line.push_back(&bars.back()->node);
    }
    struct Case {
        float z;
        int before, after;
    } cases[] = {
        {-5.4f, 33, 0},
        {-5.5f + 0.25f * 10 + 0.1f, 0, 10},
        {-5.5f + 0.25f * 10, 33, 33},  // exactly on bar 10: no pair matches
        {-5.5f + 0.25f * 78 + 0.1f, 0, 78},
        {-5.5f + 0.25f * 79, 12, 12},  // on the last bar
        {20.0f, 12, 12},  // beyond the strip
        {-6.0f, 12, 12},  // before bar 0
    };
    for (const Case& c : cases) EXPECT_EQ(oppcore::barUnder(line, c.z, c.before), c.after) << c.z;
}

// The track's kept bar depths answer as the search over the bars themselves, however the
// bars, their parent or the depth asked for move between two questions.
TEST(OpponentBar, KeptDepthsAnswerAsTheSearchWhateverMoves) {
    SceneObject road("road");
    TrackCore track;
    for (int i = 0; i < 80; ++i) {
        SceneObject& bar = road.addChild(std::make_unique<SceneObject>("b"));
        bar.node.setPosition({0, 0, -5.5f + 0.25f * static_cast<float>(i)});
        track.line.push_back(&bar.node);
    }
    SceneObject elsewhere("elsewhere");
    // Depths before, on, between and beyond the bars. The NaN compares false with everything, so
    // no pair of bars can hold it.
    const float depths[] = {-6.0f, -5.5f, -5.4f, -3.0f, -2.99f, 0.0f, 4.3f, 4.7f, 7.1f, 14.24f, 14.25f, 20.0f, std::nanf("")};
    int asked = 0;
    // Asks both ways after each change. Since earlier rounds have already put the same questions,
    // a depth kept from before the change would show here as a difference.
    auto same = [&](const char* what) {
        for (float z : depths)
            for (int before : {0, 12, 78}) {
                ++asked;
                EXPECT_EQ(track.barUnder(z, before), oppcore::barUnder(track.line, z, before)) << what << " z " << z;
                for (float across : {-3.1f, 0.0f, 1.6f, 0.7f}) {  // three lanes and a place between
                    const float kept = track.roadHeading(z, across, before);
                    const float searched = oppcore::roadHeading(track.line, z, across, before);
                    // Compared bit by bit, because == would fail on two identical NaNs and would
                    // let 0 and -0 pass as equal.
                    EXPECT_TRUE(std::memcmp(&kept, &searched, sizeof kept) == 0)
                        << what << " z " << z << " across " << across << ": " << kept << " against " << searched;
                }
            }
    };
    same("rising bars");
    // Its regular depth is -5.5 + 0.25 * 40 = 4.5; bar 39 stands at 4.25.
    track.line[40]->setPosition({0.3f, 0, 2.0f});  // out of order: bar 40 behind bar 39
    same("a bar out of order");
    track.line[40]->setPosition({0.3f, 0, 4.6f});
    same("the bar moved again");
    // Changes no depth, only the width from which the lanes' sideways places follow, so the
    // heading must not rest on kept depths alone.
    track.line[41]->setScale({1.7f, 1, 1});
    same("a bar wider");
    // Only the parent moves here; the bars themselves are not touched, yet all their world depths
    // shift.
    road.node.setPosition({0, 0, 1.5f});
    same("the road moved");
    road.node.setEuler({0, 180, 0});  // turned round: depths fall
    same("the road turned round");
    road.node.setEuler({0, 0, 0});
    same("turned back");
    elsewhere.node.attach(track.line[7]);  // one bar under another parent
    elsewhere.node.setPosition({0, 0, 30.0f});
    same("a bar under another parent");
    road.node.attach(track.line[7]);
    track.line[7]->setPosition({0, 0, -3.75f});
    same("the bar back");
    track.line.pop_back();
    same("one bar fewer");
    EXPECT_GT(asked, 0);
}

// The lanes lie 0, 1.6 and 3.1 bar widths from the bar's centre, so the width scales the offsets:
// at 0.5 wide, lane 1 is at 1 + 0.5 * 1.6 = 1.8.
TEST(OpponentBar, SidewaysByLaneInBarWidths) {
    SceneObject bar("bar");
    bar.node.setPosition({1.0f, 0, 0});
    bar.node.setScale({0.5f, 1, 0.016f});
    const float expect[5] = {1 - 1.55f, 1 - 0.8f, 1, 1 + 0.8f, 1 + 1.55f};
    for (int lane = -2; lane <= 2; ++lane) EXPECT_NEAR(oppcore::laneX(bar.node, lane), expect[lane + 2], 1e-6f) << lane;
}

TEST(OpponentBar, FollowsTheRoadThroughACurve) {
    Race r;
    ASSERT_TRUE(r.ok());
    r.step();
    r.stopSpawner(0.3f);
    r.pista->posC = 3;
    r.pista->p1 = r.pista->pntCurvas = 3;
    r.pista->Velo = 0.3f;
    CarOponent* op = r.opponent(3.05f);
    r.step(3);
    op->posCar = 2;
    r.step();
    ASSERT_GE(op->n, 0);
    Node& bar = *r.pista->line[op->n];
    EXPECT_LT(bar.position().z, op->opCar->position().z + 1e-4f);
    // Between the lane's place on the bar under it and on the next bar, by its depth between
    // them: in a bend it moves across smoothly, not by a bar's step.
    Node& next = *r.pista->line[op->n + 1];
    const float z = op->opCar->position().z;
    // 0 on the bar under the opponent, 1 on the next one. The 3.1 below is the offset of lane 2 in
    // bar widths.
    const float t = (z - bar.position().z) / (next.position().z - bar.position().z);
    const float onBar = bar.position().x + bar.scale().x * 3.1f;
    const float onNext = next.position().x + next.scale().x * 3.1f;
    EXPECT_NEAR(op->opCar->position().x, onBar + (onNext - onBar) * t, 1e-4f);
    EXPECT_GT(std::fabs(onNext - onBar), 0.01f);  // the steps it no longer takes
    EXPECT_LT(bar.position().x, -0.5f);  // the road bends there, and the car with it
}

TEST(OpponentDepth, ScaleAndHeightByDepth) {
    struct Case {
        float z;
        bool hit;
        float scale, y;
    } cases[] = {
        {6.0f, false, 0, 0},  // strict: not scaled
        {7.0f, false, 0, 0},          {5.99f, true, 0.3f, -1.796f}, {5.0f, true, 0.3f, -1.796f},
        {4.99f, true, 0.4f, -1.78f},  {3.5f, true, 0.5f, -1.77f},   {2.5f, true, 0.6f, -1.76f},
        {1.5f, true, 0.7f, -1.745f},  {0.0f, true, 0.8f, -1.73f},   {-1.0f, true, 0.8f, -1.73f},
        {-2.0f, true, 0.9f, -1.714f}, {-3.0f, true, 0.9f, -1.714f}, {-3.01f, true, 1.0f, -1.7f},
    };
    for (const Case& c : cases) {
        // Zeroed for each case, so that a depth which matches no step also shows that both outputs
        // are left untouched.
        float scale = 0, y = 0;
        EXPECT_EQ(oppcore::depthStep(c.z, oppcore::kRaceHeights, scale, y), c.hit) << c.z;
        EXPECT_FLOAT_EQ(scale, c.scale) << c.z;
        EXPECT_FLOAT_EQ(y, c.y) << c.z;
    }
    // Other heights for another road surface, same thresholds.
    const oppcore::DepthHeights low{{-9.325f, -9.3f, -9.28f, -9.16f, -9.145f, -9.13f, -9.114f, -9.1f}};
    float scale = 0, y = 0;
    oppcore::depthStep(2.5f, low, scale, y);
    EXPECT_FLOAT_EQ(y, -9.16f);
}

// The depth table is read before the body is moved, so scale and height lag one frame. In the
// first frame the body still stands at 7, outside the table, and is only then put at 5.99; the
// second frame finds 5.99 and applies 0.3 and -1.796.
TEST(OpponentDepth, AppliedToTheBodyFromThePreviousPlacement) {
    Race r;
    ASSERT_TRUE(r.ok());
    r.step();
    r.stopSpawner(0.3f);
    r.pista->Velo = 0.3f;  // as fast as the car: it stands at its depth
    CarOponent* op = r.opponent(5.99f);
    const float templateScale = op->opCar->scale().x;
    r.step();  // first frame: tested against the copy's pose (the template's depth 7)
    EXPECT_FLOAT_EQ(op->opCar->scale().x, templateScale);
    EXPECT_FLOAT_EQ(op->posY, -1.714f);
    EXPECT_FLOAT_EQ(op->opCar->position().z, 5.99f);
    r.step();
    EXPECT_FLOAT_EQ(op->opCar->scale().x, 0.3f);
    EXPECT_FLOAT_EQ(op->opCar->position().y, -1.796f);
}

TEST(OpponentYaw, ByCurveLevelAndTheSpawnersSide) {
    struct Case {
        float trackYaw;
        int posC;
        float left, right;  // spawner x < 0, spawner x >= 0
    } cases[] = {
        {0, 0, 0, -5},
        {-2, 2, 10, -7},
        {2, -2, 6, 7},
        {4, -4, 12, 9},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(oppcore::yaw(c.trackYaw, c.posC, -0.5f), c.left) << c.posC;
        // A spawner at exactly 0 counts as the right side.
        EXPECT_FLOAT_EQ(oppcore::yaw(c.trackYaw, c.posC, 0.0f), c.right) << c.posC;
        EXPECT_FLOAT_EQ(oppcore::yaw(c.trackYaw, c.posC, 2.0f), c.right) << c.posC;
    }
}

TEST(OpponentYaw, BodyTurnedByTheSpawnersNode) {
    Race r;
    ASSERT_TRUE(r.ok());
    r.step();
    r.stopSpawner(0.3f);
    CarOponent* op = r.opponent(2);
    r.step();
    const float sx = r.traffic->node().position().x;
    EXPECT_FLOAT_EQ(op->rotCarY, sx < 0 ? 0.0f : -5.0f);
    // With w = 0 the matrix turns the direction without adding the body's position, so atan2 of x
    // and z is the yaw alone.
    const Vec3 fwd = Vec3(op->opCar->worldMatrix() * Vec4(0, 0, 1, 0));
    EXPECT_NEAR(glm::degrees(std::atan2(fwd.x, fwd.z)), op->rotCarY, 1e-3f);
}

TEST(OpponentLeaving, BehindIsCountedAheadIsNot) {
    struct Case {
        float z, playerV;
        int countBefore, countAfter;
        bool removed;
    } cases[] = {
        {-5.23f, 0.3f, 20, 19, true},  // exactly at the rear end, passed
        {-5.23f, 0.3f, 0, 0, true},  // never below none
        {-5.2299f, 0.3f, 20, 20, false}, {6.5f, -0.2f, 20, 20, true},  // 6.5 + 0.5 = exactly 7: got away
        {6.4f, -0.2f, 20, 20, false},    {-5.0f, 0.8f, 20, 19, true},  // created behind a faster player: off at once
    };
    for (const Case& c : cases) {
        Race r;
        ASSERT_TRUE(r.ok());
        r.step();
        r.stopSpawner(0.3f);
        r.car->nCars = c.countBefore;
        r.painel->bandOk = false;  // no flag pause for a count already at 0
        r.pista->Velo = c.playerV;
        CarOponent* op = r.opponent(c.z);
        (void)op;
        r.step();
        EXPECT_EQ(r.car->nCars, c.countAfter) << c.z;
        EXPECT_EQ(r.opponents().empty(), c.removed) << c.z;
    }
}

TEST(OpponentCrash, TheFlagIsTakenByExactlyOneOpponent) {
    Race r;
    ASSERT_TRUE(r.ok());
    r.step();
    r.stopSpawner(0.3f);
    r.pista->Velo = 0.3f;
    for (float z : {1.0f, 2.0f, 3.0f}) r.opponent(z);
    // Lets all three start and work out a relative speed of 0 before the flag goes up.
    r.step();
    r.pista->Velo = 0.55f;
    r.car->colideCar = true;
    r.step();
    EXPECT_FALSE(r.car->colideCar);
    int took = 0;
    for (CarOponent* op : r.opponents()) {
        // The opponent that takes the flag also takes the player's speed; the others keep 0.3 and
        // so recompute 0.25.
        if (op->veloI == 0.55f) {
            ++took;
            EXPECT_FLOAT_EQ(op->velo, 0.0f);  // not recomputed in that frame: the old 0.3 − 0.3
        } else {
            EXPECT_FLOAT_EQ(op->velo, 0.55f - 0.3f);
        }
    }
    EXPECT_EQ(took, 1);
}

// Phases 12 and 16 sit just outside the late ones and keep the normal look. In the late phases the
// pair of lit parts goes by the distance from the middle lane, whichever side it is on.
TEST(OpponentLights, HeadlightLooksInTheLatePhasesByLane) {
    const std::set<int> normal{0, 1, 2, 3, 4, 11, 12};
    struct Case {
        int phase, lane;
        std::set<int> on;
    } cases[] = {
        {13, 0, {7, 8}}, {14, 2, {5, 6}}, {15, -1, {9, 10}}, {13, -2, {5, 6}}, {15, 1, {9, 10}},
        {14, 0, {7, 8}}, {12, 0, normal}, {16, 2, normal},   {1, -1, normal},
    };
    for (const Case& c : cases) {
        Race r;
        ASSERT_TRUE(r.ok());
        r.step();
        r.stopSpawner(0.3f);
        r.pista->Velo = 0.3f;
        CarOponent* op = r.opponent(2);
        r.step();
        op->posCar = c.lane;
        r.pista->cenario = c.phase;
        r.step();
        ASSERT_EQ(op->carPeca.size(), 13u);
        std::set<int> on;
        for (int i = 0; i < 13; ++i)
            if (op->carPeca[i]->object()->renderer->enabled) on.insert(i);
        EXPECT_EQ(on, c.on) << "phase " << c.phase << " lane " << c.lane;
    }
}

TEST(OpponentLights, UnknownModeChangesNothing) {
    std::vector<std::unique_ptr<SceneObject>> parts;
    std::vector<Node*> nodes;
    for (int i = 0; i < 13; ++i) {
        parts.push_back(std::make_unique<SceneObject>("p"));
        parts.back()->renderer = std::make_unique<Renderer>();
        // A mixed pattern, so that switching everything on or everything off would both be
        // noticed.
        parts.back()->renderer->enabled = i % 2 == 0;
        nodes.push_back(&parts.back()->node);
    }
    oppcore::applyLightMode(nodes, "farolA");
    for (int i = 0; i < 13; ++i) EXPECT_EQ(parts[i]->renderer->enabled, i % 2 == 0);
}

TEST(OpponentFrozen, FlagPauseStopsMovingButNotPlacing) {
    Race r;
    ASSERT_TRUE(r.ok());
    r.step();
    r.stopSpawner(0.3f);
    r.pista->Velo = 0.5f;
    CarOponent* op = r.opponent(4);
    r.step();
    const float z = op->posZ;
    r.painel->pauseBand = true;
    r.pista->cenario = 14;
    const Quat wheel = op->rodasTD->localRotation();
    r.step(5);
    EXPECT_FLOAT_EQ(op->posZ, z);
    // The lane was drawn at random, so any of the three late looks may be on; 5, 7 and 9 are the
    // first parts of each.
    EXPECT_TRUE(op->carPeca[5]->object()->renderer->enabled || op->carPeca[7]->object()->renderer->enabled ||
                op->carPeca[9]->object()->renderer->enabled);  // still lit
    EXPECT_EQ(op->rodasTD->localRotation(), wheel);  // wheels stand still
    r.painel->pauseBand = false;
    GameControles::gamePausado = true;
    r.pista->cenario = 2;
    r.step(3);
    EXPECT_FLOAT_EQ(op->posZ, z);
    EXPECT_FALSE(op->carPeca[0]->object()->renderer->enabled);  // lights not updated either
    // The flag is static and does not go away with the race, so it has to be put back by hand.
    GameControles::gamePausado = false;
    r.step();
    EXPECT_LT(op->posZ, z);
    EXPECT_TRUE(op->carPeca[0]->object()->renderer->enabled);
}

TEST(OpponentSound, PassingSoundLevelWithThePlayer) {
    Race r;
    ASSERT_TRUE(r.ok());
    r.step();
    r.stopSpawner(0.3f);
    r.pista->Velo = 0.3f;  // the opponent stands still relative to the player
    r.step();
    const float carZ = r.car->node().position().z;
    AudioSource* a = r.traffic->object().audio.get();
    struct Case {
        float dz;
        bool plays;
    } cases[] = {{0.0f, true}, {0.28f, true}, {0.35f, false}, {-0.05f, false}};
    for (const Case& c : cases) {
        CarOponent* op = r.opponent(carZ + c.dz);
        // The source belongs to the spawner's object and serves every case, so a new sound shows
        // only as a rise in its count.
        const int plays = a->plays;
        r.step();
        EXPECT_EQ(a->plays > plays, c.plays) << c.dz;
        EXPECT_EQ(a->clip(), r.traffic->ultraPassa);
        // Removed before the next case, so that only one opponent at a time can set off the sound.
        r.e->scene()->destroy(&op->object());
        r.step();
    }
    r.pista->Velo = -0.01f;  // reversing: the other clip
    // Well ahead of the player, out of passing distance: the clip follows the player's speed, not
    // whether a sound is due.
    r.opponent(carZ + 2);
    r.step(2);
    EXPECT_EQ(a->clip(), r.traffic->retroPassa);
}
