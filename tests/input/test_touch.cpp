/*
 * Checks how fingers on the screen become driving, first with the region functions alone and then
 * inside a running race. In the first part factors feeds layRegions, whose rectangles go with a
 * list of touches into pass, and a Recorder notes what pass calls. In the race part, touches are
 * queued on the engine's input and take effect at the next step, after which speed, steering and
 * arrow textures are read back. Touch coordinates start at the bottom left with y growing upwards.
 * Region indexes carry meaning throughout: 0 accelerates, 1 brakes, 2 and 3 steer right, 4 steers
 * left.
 */
#include "dashboard/HudFixture.hpp"

#include "input/TouchRegions.hpp"

using hud::Race;

namespace {

// Adds one letter per call, so a test sees order and repeats as well as which action ran: "AB" is
// accelerate before brake, "AA" is accelerate twice in one pass.
struct Recorder : touch::TouchTargets {
    std::string calls;
    void accelerate() override { calls += "A"; }
    void brake() override { calls += "B"; }
    void steerRight() override { calls += "R"; }
    void steerLeft() override { calls += "L"; }
};

// The defaults describe a finger already down, so geometry tests need only give a position.
// Touches built without an id all share id 1.
ot::Touch at(float x, float y, ot::TouchPhase ph = ot::TouchPhase::Moved, int id = 1) {
    ot::Touch t;
    t.id = id;
    t.position = {x, y};
    t.phase = ph;
    return t;
}

// Starts from an empty list, so the rectangles come from layRegions alone and can serve as
// expected values for what a scene holds.
std::vector<ot::Vec4> regionsFor(int w, int h) {
    std::vector<ot::Vec4> r;
    touch::layRegions(touch::factors(w, h), static_cast<float>(w), r);
    return r;
}

}  // namespace

TEST(TouchRegions, WholeNumberFactorsAndTheWorkedScreens) {
    const touch::Factors f = touch::factors(1920, 1080);
    EXPECT_EQ(f.v4, 67.0f);  // 1080 / 16 drops the half
    EXPECT_EQ(f.v5, 33.0f);
    EXPECT_EQ(f.h5, 60.0f);
    struct Case {
        int w, h;
        // Each rectangle is left, bottom, right, top in pixels. The columns are whole multiples of
        // h5: at 1920 wide h5 is 60, so region 0 runs from 1920 - 11 * 60 = 1260 to 1920 - 6 * 60
        // = 1560.
        ot::Vec4 r[5];
    } cases[] = {
        {800, 480, {{525, 60, 650, 150}, {525, 0, 650, 60}, {675, 0, 800, 150}, {150, 0, 275, 150}, {0, 0, 125, 150}}},
        {1280,
         720,
         {{840, 90, 1040, 225}, {840, 0, 1040, 90}, {1080, 0, 1280, 225}, {240, 0, 440, 225}, {0, 0, 200, 225}}},
        {1920,
         1080,
         {{1260, 135, 1560, 337}, {1260, 0, 1560, 135}, {1620, 0, 1920, 337}, {360, 0, 660, 337}, {0, 0, 300, 337}}},
    };
    for (const Case& c : cases) {
        // Through the race component, as the scene starts it.
        Race r(c.w, c.h);
        r.step();
        // Has to stop the test on a wrong size, because the loop below indexes five entries.
        ASSERT_EQ(r.touch->posSeta.size(), 5u);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(r.touch->posSeta[i], c.r[i]) << c.w << "x" << c.h << " region " << i;
    }
}

TEST(TouchRegions, ShortRegionListFromTheSceneGrowsToFive) {
    // The single entry holds values no layout gives, so the check on r[0] shows that existing
    // entries are overwritten and not just added to.
    std::vector<ot::Vec4> r{{1, 2, 3, 4}};
    touch::layRegions(touch::factors(800, 480), 800, r);
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[0], ot::Vec4(525, 60, 650, 150));
}

// Edges are inclusive on all four sides: at 800x480 both the corner (0, 0) and the corner (800,
// 150) count as hits. At 1920x1080 the top edge is 337, so y = 337 steers and y = 338 does
// nothing. Gaps between columns stay dead: x = 126 falls between the left region's end at 125 and
// the inner right region's start at 150.
TEST(TouchRegions, EdgeTouchesRunEveryRegionThatHoldsThem) {
    struct Case {
        int w, h;
        float x, y;
        std::string calls;
    } cases[] = {
        {800, 480, 600, 100, "A"},    {800, 480, 600, 60, "AB"},  // the shared edge belongs to both
        {800, 480, 200, 10, "R"},  // the inner right-steering region, not left
        {800, 480, 126, 10, ""},      {800, 480, 0, 0, "L"},
        {800, 480, 800, 150, "R"},    {1920, 1080, 1000, 336, ""},  // the empty middle column
        {1920, 1080, 1700, 337, "R"}, {1920, 1080, 1700, 338, ""},
    };
    for (const Case& c : cases) {
        Recorder rec;
        touch::pass({at(c.x, c.y)}, regionsFor(c.w, c.h), {}, rec);
        EXPECT_EQ(rec.calls, c.calls) << c.w << "x" << c.h << " at " << c.x << "," << c.y;
    }
}

TEST(TouchRegions, EveryFingerDownActsEachFrameWhateverItsPhase) {
    const auto regions = regionsFor(800, 480);
    for (ot::TouchPhase ph : {ot::TouchPhase::Began, ot::TouchPhase::Moved, ot::TouchPhase::Stationary}) {
        Recorder rec;
        // Both fingers lie in the accelerate region and each one acts, so two fingers accelerate
        // twice in a frame.
        touch::pass({at(600, 100, ph, 1), at(600, 120, ph, 2)}, regions, {}, rec);
        EXPECT_EQ(rec.calls, "AA") << touchPhaseName(ph);
    }
    Recorder rec;
    touch::pass({at(600, 100, ot::TouchPhase::Ended), at(600, 100, ot::TouchPhase::Canceled)}, regions, {}, rec);
    EXPECT_EQ(rec.calls, "") << "a lifted finger tests no region";
}

TEST(TouchButtonRace, TouchesDriveTheTrackAndTheCarAndLightTheirArrows) {
    Race r(800, 480);
    r.step();
    r.pista->Velo = 0.2f;
    r.e->input.touchEvent(1, ot::TouchPhase::Began, {600, 100});
    r.e->input.touchEvent(2, ot::TouchPhase::Began, {200, 10});
    r.step();
    // One frame with one finger on the accelerator adds 0.001 to the speed. The later check for
    // 0.202 gets its second 0.001 without a new touch event, because the input keeps a finger down
    // until it is ended.
    EXPECT_FLOAT_EQ(r.pista->Velo, 0.201f);
    EXPECT_TRUE(r.pista->startGame);
    EXPECT_GT(r.car->desL, 0.0f) << "steered right";
    EXPECT_EQ(Race::tex(r.touch->setaCima), "arrow_up_on");
    EXPECT_EQ(Race::tex(r.touch->setaDir), "arrow_right_on");
    EXPECT_EQ(Race::tex(r.touch->setaEsq), "arrow_left_off");
    // Held still: acts again in the next frame.
    r.step();
    EXPECT_FLOAT_EQ(r.pista->Velo, 0.202f);

    // Brake region with the left finger.
    Race b(800, 480);
    b.step();
    b.pista->Velo = 0.2f;
    b.e->input.touchEvent(1, ot::TouchPhase::Began, {600, 30});
    b.e->input.touchEvent(2, ot::TouchPhase::Began, {60, 100});
    b.step();
    EXPECT_LT(b.pista->Velo, 0.2f);
    // The game also starts from a frame in which only brake and left are held, without the
    // accelerator.
    EXPECT_TRUE(b.pista->startGame);
    EXPECT_LT(b.car->desL, 0.0f) << "steered left";
    EXPECT_EQ(Race::tex(b.touch->setaBaixo), "arrow_down_on");
    EXPECT_EQ(Race::tex(b.touch->setaEsq), "arrow_left_on");
}

TEST(TouchButtonRace, AnEndingTouchTurnsEveryArrowOffInListOrder) {
    Race r(800, 480);
    r.step();
    const std::string start = Race::tex(r.touch->setaCima);
    EXPECT_EQ(start, "blank") << "an untouched device shows no arrows";
    // Finger 1 holds the accelerator, finger 2 steers left.
    r.e->input.touchEvent(1, ot::TouchPhase::Began, {600, 100});
    r.e->input.touchEvent(2, ot::TouchPhase::Began, {60, 100});
    r.step();
    ASSERT_EQ(Race::tex(r.touch->setaCima), "arrow_up_on");
    ASSERT_EQ(Race::tex(r.touch->setaEsq), "arrow_left_on");
    // Finger 2 lifts: it comes after the holding finger, so all are off at the end of the frame.
    r.e->input.touchEvent(2, ot::TouchPhase::Ended, {60, 100});
    r.step();
    EXPECT_EQ(Race::tex(r.touch->setaCima), "arrow_up_off");
    EXPECT_EQ(Race::tex(r.touch->setaEsq), "arrow_left_off");
    EXPECT_EQ(Race::tex(r.touch->setaDir), "arrow_right_off");
    EXPECT_EQ(Race::tex(r.touch->setaBaixo), "arrow_down_off");
    // Next frame the holder lights its arrow again; with no touches at all nothing changes.
    r.step();
    EXPECT_EQ(Race::tex(r.touch->setaCima), "arrow_up_on");
    r.e->input.touchEvent(1, ot::TouchPhase::Ended, {600, 100});
    r.step();
    // With an empty touch list the arrows keep their last texture: they stay off and do not go
    // back to blank.
    r.steps(5);
    EXPECT_EQ(Race::tex(r.touch->setaCima), "arrow_up_off");

    // The other order: the lifting finger first, the holder after it lights again at once.
    Recorder rec;
    touch::Arrows a;
    ot::SceneObject up("up");
    // pass lights an arrow by setting the texture of its renderer's material, so the bare object
    // needs a renderer of its own.
    up.renderer = std::make_unique<ot::Renderer>();
    ot::Texture on, off;
    on.name = "on";
    off.name = "off";
    a.up = &up;
    a.upOn = &on;
    a.upOff = &off;
    // Both touches carry id 1, so only their place in the list differs between the two calls. The
    // ended touch switches the arrow off at its turn and a holding touch lights it at its own, so
    // the later of the two decides what is shown.
    touch::pass({at(60, 100, ot::TouchPhase::Ended), at(600, 100)}, regionsFor(800, 480), a, rec);
    EXPECT_EQ(up.renderer->material.texture, &on);
    touch::pass({at(600, 100), at(60, 100, ot::TouchPhase::Ended)}, regionsFor(800, 480), a, rec);
    EXPECT_EQ(up.renderer->material.texture, &off);
}

TEST(TouchButtonRace, FingersDoNothingWhileTheRaceIsPaused) {
    Race r(800, 480);
    r.step();
    r.pista->Velo = 0.2f;
    // A static flag that outlives this race, so the test has to clear it again itself.
    GameControles::gamePausado = true;
    r.e->input.touchEvent(1, ot::TouchPhase::Began, {600, 100});
    r.e->input.touchEvent(2, ot::TouchPhase::Began, {200, 10});
    r.steps(3);
    EXPECT_FLOAT_EQ(r.pista->Velo, 0.2f);
    EXPECT_FALSE(r.pista->startGame);
    EXPECT_EQ(r.car->desL, 0.0f);
    // A touch during the pause still brings the arrows out of hiding, but unlit.
    EXPECT_EQ(Race::tex(r.touch->setaCima), "arrow_up_off");
    GameControles::gamePausado = false;
    r.step();
    // The fingers were never lifted, so the first frame after the pause accelerates without a new
    // touch, and by one step only: nothing was saved up over the three paused frames.
    EXPECT_FLOAT_EQ(r.pista->Velo, 0.201f);
}

namespace {

// How far, sideways in the camera's view, an arrow stands from the ray through the centre
// of its region, as a share of the arrow's own width.
float arrowMiss(ot::Scene& s, ot::SceneObject* arrow, const ot::Vec4& reg, ot::Vec2 size) {
    ot::Ray ray;
    // A failed ray returns a huge miss, so the caller's upper limit fails instead of passing by
    // accident.
    if (!s.screenRay({(reg.x + reg.z) / 2, (reg.y + reg.w) / 2}, size, ray)) return 1e9f;
    const ot::Vec3 to = arrow->node.position() - ray.origin;
    // Removing the part of the offset that runs along the ray leaves the part square to it, which
    // holds only for a direction of length one. With to = (3, 0, 4) and direction (0, 0, 1) the
    // miss is (3, 0, 0), and an arrow 12 wide gives 3 / 12 = 0.25.
    const ot::Vec3 miss = to - glm::dot(to, ray.direction) * ray.direction;
    return glm::length(miss) / arrow->node.scale().x;
}

}  // namespace

TEST(TouchButtonRace, ATurnedOrResizedScreenMovesRegionsAndArrowsInThatFrame) {
    auto e = ot::test::makeEngine(1, 1280, 720);
    ot::test::load(*e, "PlayCarComum");
    auto* touch = ot::test::find<TouchButton>(*e);
    auto* pista = ot::test::find<PistaLines>(*e);
    ASSERT_TRUE(touch && pista);
    ot::test::press(*e, ot::Key::W);
    ot::test::steps(*e, 30);
    ot::test::release(*e, ot::Key::W);
    ot::test::step(*e);
    for (auto [w, h] : {std::pair{1080, 2400}, std::pair{2400, 1080}, std::pair{1024, 768}}) {
        const ot::Vec2 size(static_cast<float>(w), static_cast<float>(h));
        // Worked out apart from the scene, so the finger can be aimed at the new layout before the
        // scene has run a frame with it.
        const std::vector<ot::Vec4> want = regionsFor(w, h);
        // A finger at the centre of the new accelerate region, in the frame of the change.
        const ot::Vec4 up = want[touch::Accelerate];
        e->setScreenSize(w, h);
        const ot::Vec2 finger((up.x + up.z) / 2, (up.y + up.w) / 2);
        e->input.touchEvent(1, ot::TouchPhase::Began, finger);
        const float before = pista->Velo;
        // The resize and the touch are both handled in this single step. The speed rises only if
        // the regions are laid out again before the touches are tested against them.
        ot::test::step(*e);
        EXPECT_GT(pista->Velo, before) << w << "x" << h;
        for (int i = 0; i < touch::RegionCount; ++i)
            EXPECT_EQ(touch->posSeta[static_cast<size_t>(i)], want[static_cast<size_t>(i)])
                << w << "x" << h << " " << i;
        struct {
            ot::SceneObject* arrow;
            // Region 2 is left out because both right-steering regions share the one arrow
            // setaDir, which stands over the inner one, region 3.
            int region;
        } pairs[] = {{touch->setaCima, 0}, {touch->setaBaixo, 1}, {touch->setaDir, 3}, {touch->setaEsq, 4}};
        for (auto& p : pairs)
            EXPECT_LT(arrowMiss(*e->scene(), p.arrow, want[static_cast<size_t>(p.region)], size), 0.25f)
                << p.arrow->name << " on " << w << "x" << h;
        // Lifts the finger before the next size, so id 1 can begin afresh there and the speed is
        // compared without an old touch still acting.
        e->input.touchEvent(1, ot::TouchPhase::Ended, finger);
        ot::test::step(*e);
    }
}

TEST(TouchButtonRace, ArrowsSitOverTheirRegionsOnWideAndSquareScreens) {
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{1024, 768}, std::pair{800, 480}}) {
        Race r(w, h);
        r.step();
        ot::Scene& s = *r.e->scene();
        const ot::Vec2 size(static_cast<float>(w), static_cast<float>(h));
        struct {
            ot::SceneObject* arrow;
            int region;
        } pairs[] = {{r.touch->setaCima, 0}, {r.touch->setaBaixo, 1}, {r.touch->setaDir, 3}, {r.touch->setaEsq, 4}};
        for (auto& p : pairs) {
            const ot::Vec4 reg = r.touch->posSeta[p.region];
            // The ray through the region's centre passes through the arrow.
            ot::Ray ray;
            // For region 0 at 800x480 the ray goes through ((525 + 650) / 2, (60 + 150) / 2) =
            // (587.5, 105).
            ASSERT_TRUE(s.screenRay({(reg.x + reg.z) / 2, (reg.y + reg.w) / 2}, size, ray));
            const ot::Vec3 to = p.arrow->node.position() - ray.origin;
            const float along = glm::dot(to, ray.direction);
            const ot::Vec3 miss = to - along * ray.direction;
            // Only the x part of the miss is limited, to a quarter of the arrow's width; an offset
            // in height does not fail this check.
            EXPECT_LT(std::abs(miss.x), p.arrow->node.scale().x * 0.25f) << p.arrow->name << " on " << w << "x" << h;
        }
    }
}

// The arrows stay hidden until the device is touched; the first touch shows them all (the
// touched one lit), and later races of the session show them unlit from the start.
TEST(TouchButtonRace, ArrowsHideUntilTheFirstTouchOfTheSession) {
    Race r(800, 480);
    {
        r.steps(30);
        for (ot::SceneObject* s : {r.touch->setaCima, r.touch->setaBaixo, r.touch->setaDir, r.touch->setaEsq})
            EXPECT_EQ(Race::tex(s), "blank");
        r.e->input.touchEvent(1, ot::TouchPhase::Began, {600, 100});
        r.step();
        EXPECT_EQ(Race::tex(r.touch->setaCima), "arrow_up_on");
        EXPECT_EQ(Race::tex(r.touch->setaBaixo), "arrow_down_off");
        EXPECT_EQ(Race::tex(r.touch->setaDir), "arrow_right_off");
        EXPECT_EQ(Race::tex(r.touch->setaEsq), "arrow_left_off");
    }
    // The finger is lifted and that frame run before the next race loads, so the arrows seen there
    // owe nothing to a touch still held.
    r.e->input.touchEvent(1, ot::TouchPhase::Ended, {600, 100});
    r.step();
    ot::test::load(*r.e, "PlayCarComum");  // the next race of the session
    r.step();
    // Loading replaced the scene, so the component has to be looked up again; r.touch belongs to
    // the race before.
    auto* again = ot::test::find<TouchButton>(*r.e);
    ASSERT_NE(again, nullptr);
    // Unlit and not blank after one frame without a touch: that the device has been touched is
    // remembered across the scene load.
    EXPECT_EQ(Race::tex(again->setaEsq), "arrow_left_off");
    EXPECT_EQ(Race::tex(again->setaCima), "arrow_up_off");
}
