// The road strip: start-up layout, the curve table, the backdrop and the curve push.
#include "TrackScene.hpp"

#include "platform/SceneObject.hpp"
#include "state/GameControles.hpp"

#include <functional>

using namespace ot;
using namespace ot::test;
using namespace track_test;

namespace {
// A level's offset sits in column |level| - 1 of a bar's row: levels 1 and -1 read x, levels 4 and
// -4 read w.
float column(const Vec4& v, int c) { return c == 0 ? v.x : c == 1 ? v.y : c == 2 ? v.z : v.w; }
}  // namespace

TEST(TrackStartUp, BarsRunStraightFromLineIniNarrowingTowardsTheFar) {
    auto e = makeEngine();
    load(*e, "PlayCarComum");
    step(*e);
    auto* pista = find<PistaLines>(*e);
    ASSERT_NE(pista, nullptr);
    ASSERT_EQ(pista->line.size(), 80u);
    ASSERT_EQ(pista->pos.size(), 80u);
    const Vec3 o = pista->lineIni->position();
    // The width falls by 0.01 a bar from 0.8, so bar 40 is 0.8 - 0.4 = 0.4 wide and bar 79 still
    // has 0.01 left.
    struct {
        int i;
        float width;
    } cases[] = {{0, 0.8f}, {1, 0.79f}, {40, 0.4f}, {78, 0.02f}, {79, 0.01f}};
    for (auto c : cases) {
        const Vec3 at = pista->line[c.i]->position();
        EXPECT_FLOAT_EQ(at.x, o.x) << c.i;
        EXPECT_FLOAT_EQ(at.y, o.y) << c.i;
        EXPECT_NEAR(at.z, o.z + 0.16f * c.i, 1e-5f) << c.i;
        EXPECT_NEAR(pista->line[c.i]->scale().x, c.width, 1e-6f) << c.i;
        EXPECT_FLOAT_EQ(pista->line[c.i]->scale().y, 1.0f) << c.i;
        EXPECT_FLOAT_EQ(pista->line[c.i]->scale().z, 0.016f) << c.i;
        EXPECT_FLOAT_EQ(pista->pos[c.i].z, at.z) << c.i;
    }
    EXPECT_NEAR(pista->line[79]->position().z - pista->line[0]->position().z, 79 * 0.16f, 1e-4f);
    // The strip covers the depths where traffic appears and leaves.
    EXPECT_LT(pista->line[0]->position().z, -5.23f);
    // The bars span 79 * 0.16 = 12.64, so with the check above bar 0 may only stand between -5.64
    // and just under -5.23. Moving lineIni or changing the spacing can uncover one end.
    EXPECT_GE(pista->line[79]->position().z, 7.0f);
    // The start-up values.
    EXPECT_EQ(pista->cenario, 1);
    EXPECT_FLOAT_EQ(pista->timeMudaTempo, 17.0f);  // the clock waits for the first throttle
    EXPECT_FLOAT_EQ(pista->valAcel, 0.001f);
    EXPECT_FLOAT_EQ(pista->valFreio, 0.002f);
    EXPECT_FLOAT_EQ(pista->timeDes, 0.048f);
    EXPECT_LT(pista->timeRnd, 6.0f);  // 6 at start, already running
    EXPECT_GT(pista->timeRnd, 5.9f);
}

TEST(CurveTable, HoldsTheFixedOffsets) {
    Track t = loneTrack();
    ASSERT_EQ(t.pista->p.size(), 80u);
    struct {
        int bar, col;
        float value;
    } cases[] = {
        {0, 0, -0.0577457f},  {0, 3, -0.4173537f}, {1, 1, -0.2666871f}, {7, 3, -0.808276f},
        {17, 1, -0.8593902f}, {39, 2, -3.767049f}, {44, 0, -1.629179f}, {63, 3, -11.5773f},
        {70, 2, -10.92552f},  {79, 0, -5.411704f}, {79, 1, -9.917645f}, {79, 3, -19.08218f},
    };
    for (auto c : cases) EXPECT_EQ(column(t.pista->p[c.bar], c.col), c.value) << "bar " << c.bar << " col " << c.col;
    // Every entry is negative and grows in magnitude with the level.
    for (int k = 0; k < 80; ++k) {
        const Vec4 r = t.pista->p[k];
        EXPECT_TRUE(r.x < 0 && r.y < r.x && r.z < r.y && r.w < r.z) << k;
    }
}

TEST(CurveTable, IsRewrittenAtStartWhateverTheSceneHeld) {
    // The scene supplies two curve rows and one pos entry. The start has to replace the rows and
    // bring both lists to 80, yet keep the w of 9 that pos[0] came with.
    Track t = loneTrack(R"("p": [[1, 2, 3, 4], [5, 6, 7, 8]], "pos": [[0, 0, 0, 9]])");
    ASSERT_EQ(t.pista->p.size(), 80u);
    EXPECT_EQ(t.pista->p[0], TrackCore::kCurvas[0]);
    EXPECT_EQ(t.pista->p[1], TrackCore::kCurvas[1]);
    EXPECT_EQ(t.pista->pos.size(), 80u);
    EXPECT_EQ(t.pista->pos[0].w, 9.0f);  // w is not the track's
}

TEST(CurveTable, BarsTakeTheLevelsColumnExactly) {
    Track t = loneTrack();
    for (int level = -4; level <= 4; ++level) {
        holdLevel(*t.pista, level);
        step(*t.e);
        for (int k : {0, 33, 79}) {
            const Vec4 r = TrackCore::kCurvas[k];
            // The table holds one direction and negative levels mirror it: bar 79 stands at
            // -19.08218 on level 4 and at 19.08218 on level -4. Level 0 has no column, so it is
            // answered before the lookup.
            const float want = level == 0 ? 0.0f : (level > 0 ? 1.0f : -1.0f) * column(r, std::abs(level) - 1);
            EXPECT_EQ(t.pista->line[k]->position().x, want) << "level " << level << " bar " << k;
            EXPECT_EQ(t.pista->pos[k].x, want);
        }
        EXPECT_NEAR(t.pista->line[5]->position().z, t.pista->pos[5].z, 0);  // depth never changes
    }
}

// A bar the level leaves where it is is not placed again; one moved by anything else is,
// however it was moved (a bar set twice with nothing read between counts as moved).
TEST(CurveTable, ABarMovedBetweenTwoFramesIsPutBackOnItsLevel) {
    Track t = loneTrack();
    holdLevel(*t.pista, 2);
    step(*t.e, 3);
    Node& bar = *t.pista->line[20];
    Node* road = bar.parent();
    ASSERT_NE(road, nullptr);
    const Vec3 placed = bar.position();
    const std::function<void()> moves[] = {
        [&] { bar.setPosition(placed + Vec3(0.5f, 0, 0)); },
        [&] {
            bar.setLocalPosition({1, 2, 3});
            bar.setLocalPosition({4, 5, 6});
        },
        [&] {
            // Here the parent carries the bar, which is not set itself. The frame in between lets
            // the track respond to the shifted road before the road's return carries the bar
            // again.
            const Vec3 at = road->position();
            road->setPosition(at + Vec3(0, 0, 1));
            step(*t.e);
            road->setPosition(at);
        },
    };
    int i = 0;
    for (auto& move : moves) {
        move();
        step(*t.e);
        EXPECT_EQ(bar.position(), placed) << "move " << i++;
    }
}

TEST(CurveTable, ASceneBentAtStartStraightensOneLevelAtATime) {
    Track t = loneTrack(R"("posC": 3)", false);
    step(*t.e);
    EXPECT_EQ(t.pista->pntCurvas, 0);
    // The list starts with the level after the first frame, so that frame must not step yet. A
    // step takes three frames at 60 a second, so 30 frames are ample for three levels, and a frame
    // that dropped two would leave a hole in the list.
    std::vector<int> seen{t.pista->posC};
    for (int f = 0; f < 30; ++f) {
        step(*t.e);
        if (t.pista->posC != seen.back()) seen.push_back(t.pista->posC);
    }
    EXPECT_EQ(seen, (std::vector<int>{3, 2, 1, 0}));
}

TEST(Backdrop, WrapsAtExactlyTheEnds) {
    struct {
        float from, to;
    } cases[] = {
        {-59.0f, 2.4f},     {-60.5f, 2.4f}, {2.5f, -59.0f},   {3.0f, -59.0f},
        {-58.99f, -58.99f}, {2.49f, 2.49f}, {-18.0f, -18.0f},
    };
    Track t = loneTrack();
    for (auto c : cases) {
        t.fundo->setPosition({c.from, 1, 1});
        // Zero arguments add no scroll, so only the wrap can move the backdrop. One call may wrap
        // only once: 2.5 goes to -59, which is itself an end that wraps to 2.4, so a second test
        // in the same call could send it straight back.
        t.pista->FundoMov(0, 0, 0);
        EXPECT_FLOAT_EQ(t.fundo->position().x, c.to) << c.from;
        if (c.to != c.from) {
            EXPECT_FLOAT_EQ(t.fundo->position().y, -4.0f);
            EXPECT_FLOAT_EQ(t.fundo->position().z, 17.5f);
        }
    }
}

TEST(Backdrop, ScrollsWithSpeedAndLevelAndStandsStillAtRestOrStraight) {
    struct {
        int level;
        float velo, dx;
    } cases[] = {
        {0, 0.5f, 0},       {0, -0.02f, 0},  // straight: never moves
        {2, 0, 0},          {-3, 0, 0},  // at rest in a curve
        {1, 0.4f, 0.6f},    {2, 0.4f, 0.7f},    {3, 0.4f, 0.9f},   {4, 0.4f, 1.2f},
        {-1, 0.4f, -0.6f},  {-2, 0.4f, -0.7f},  {-3, 0.4f, -0.9f}, {-4, 0.4f, -1.2f},
        {2, -0.02f, -0.2f}, {-2, -0.02f, 0.2f},  // creeping back: reversed
    };
    for (auto c : cases) {
        Track t = loneTrack();
        holdLevel(*t.pista, c.level);
        t.pista->Velo = c.velo;
        const float x0 = t.fundo->position().x;
        t.pista->Refresh();
        EXPECT_NEAR(t.fundo->position().x - x0, c.dx, 1e-5f) << "level " << c.level << " Velo " << c.velo;
    }
}

// In a curve the push is (Velo / 4.2 + a share for the level) / 3, with the sign of the level:
// level 2 at 0.42 gives (0.1 + 0.006) / 3, about 0.0353. The level's share needs no speed, but a
// straight road pushes nothing even at 0.3. The yaw is the level negated.
TEST(CurvePush, PushesTheCarOutwardsEveryFrameEvenAtRest) {
    struct {
        int level;
        float velo, perFrame, yaw;
    } cases[] = {
        {0, 0.3f, 0, 0},
        {1, 0, 0.004f / 3, -1},
        {3, 0, 0.012f / 3, -3},
        {4, 0, 0.016f / 3, -4},
        {-2, 0, -0.006f / 3, 2},
        {-4, 0, -0.016f / 3, 4},
        {2, 0.42f, (0.42f / 4.2f + 0.006f) / 3, -2},
        {-1, 0.42f, -(0.42f / 4.2f + 0.004f) / 3, 1},
    };
    for (auto c : cases) {
        Track t = loneTrack();
        holdLevel(*t.pista, c.level);
        t.pista->Velo = c.velo;
        const float x0 = t.car->position().x;
        for (int f = 0; f < 10; ++f) t.pista->Refresh();
        EXPECT_NEAR(t.car->position().x - x0, 10 * c.perFrame, 1e-5f) << "level " << c.level;
        EXPECT_FLOAT_EQ(t.pista->rotCarY, c.yaw) << "level " << c.level;
    }
}

TEST(CurvePush, FollowsTheInertiaSetting) {
    Track t = loneTrack();
    GameControles::inerFator = 2.0f;
    holdLevel(*t.pista, 3);
    t.pista->Velo = 0.5f;
    step(*t.e);
    EXPECT_FLOAT_EQ(t.pista->inerFator, 2.0f);
    // Velo is read back because the frame may have changed it from 0.5. inercia is the push before
    // the division by 3, with 2 in the place of 4.2: at 0.5 it would be 0.25 + 0.012 = 0.262.
    EXPECT_NEAR(t.pista->inercia, t.pista->Velo / 2.0f + 0.012f, 1e-6f);
}

TEST(CameraRig, StandsBehindTheCarBeforeThePush) {
    Track t = loneTrack();
    holdLevel(*t.pista, 4);
    t.car->setPosition({1.5f, -1.6f, -4});
    // One call places the camera first and pushes the car second. On level 4 the push is 0.016 / 3
    // even at rest, about 0.005, so a camera placed afterwards would miss x = 1.5.
    t.pista->Refresh();
    EXPECT_FLOAT_EQ(t.camMan->position().x, 1.5f);
    EXPECT_FLOAT_EQ(t.camMan->position().y, 2.7f);
    EXPECT_FLOAT_EQ(t.camMan->position().z, -10.1f);
    EXPECT_GT(t.car->position().x, 1.5f);
}
