// Scenery of the race: the colours of the sixteen phases, the fog, the damping on snow, the
// roadside objects that step along the bars, the snow scenery spawner and the race music.
#include "support/TestSupport.hpp"

#include "cars/CarBehaviour.hpp"
#include "dashboard/PainelPontos.hpp"
#include "scenery/BarStepping.hpp"
#include "scenery/CenariosProgs.hpp"
#include "scenery/CoisasNaPista.hpp"
#include "scenery/CoisasNaPistaControl.hpp"
#include "scenery/CoisasNoCenario.hpp"
#include "scenery/SonsemOutros.hpp"
#include "state/GameControles.hpp"
#include "track/PistaLines.hpp"

#include <string>
#include <vector>

using namespace ot;
using namespace ot::test;

namespace {

// A strip of 80 bars and the scenery nodes, with the track, the car and the dashboard on
// inactive objects: their own steps stay out of the way and the test sets their fields.
// Palette colour k has red = k / 16, so a colour tells which field it came from.
std::string fixture() {
    std::string colours;
    for (int k = 0; k < 16; ++k)
        colours += ", \"c" + std::to_string(k) + "\": [" + std::to_string(k / 16.0) + ", 0.5, 0.25, 1]";
    return R"({"objects": [
      {"name": "Pista", "active": false, "components": [
        {"type": "PistaLines", "line": "Road/Bar{0..79}", "lineIni": "Road/LineIni"}]},
      {"name": "Car", "active": false, "components": [{"type": "CarBehaviour"}]},
      {"name": "Painel", "active": false, "components": [{"type": "PainelPontos"}]},
      {"name": "Road", "children": [
        {"name": "LineIni", "position": [0, -1.8, -5.6]},
        {"name": "Bar{i}", "repeat": {"count": 80}, "renderer": {"mesh": "plane"}}]},
      {"name": "Scenery", "children": [
        {"name": "Fundo", "renderer": {"mesh": "quad"}},
        {"name": "Chao", "renderer": {"mesh": "plane"}},
        {"name": "F1", "renderer": {"mesh": "quad"}},
        {"name": "F2", "renderer": {"mesh": "quad"}},
        {"name": "F3", "renderer": {"mesh": "quad"}},
        {"name": "Montanhas", "children": [{"name": "Mon{i}", "repeat": {"count": 24}, "renderer": {"mesh": "quad"}}]},
        {"name": "Fog", "renderer": {"mesh": "quad"}}],
       "components": [{"type": "CenariosProgs", "car": "Car", "pista": "Pista",
         "fundo": "Scenery/Fundo", "chao": "Scenery/Chao", "Faixa1": "Scenery/F1", "Faixa2": "Scenery/F2",
         "Faixa3": "Scenery/F3", "Montanhas": "Scenery/Montanhas", "Neblina": "Scenery/Fog",
         "linMon": "Scenery/Montanhas/Mon{0..23}")" +
           colours + R"(}]},
      {"name": "Pair", "children": [{"name": "R"}, {"name": "L"}],
       "components": [{"type": "CoisasNaPista", "pista": "Pista", "painel": "Painel",
         "c1": "Pair/R", "c2": "Pair/L", "pos": 5.5, "altura": 0.3, "n": 79}]},
      {"name": "Control", "components": [{"type": "CoisasNaPistaControl", "pista": "Pista",
         "prefBoneco": "prefab:Boneco", "prefIglu": "prefab:Iglu"}]},
      {"name": "Music", "audio": {"clip": "music_race1", "playOnStart": true}, "components": [{"type": "SonsemOutros",
         "car": "Car", "pista": "Pista", "Music1": "music_race1", "Music2": "music_race2", "Music3": "music_race3",
         "Music4": "music_race4", "Music5": "music_race5", "Music6": "music_race6", "Music7": "music_race7"}]}
    ]})";
}

class Scenery : public ::testing::Test {
protected:
    void SetUp() override {
        e = makeEngine();
        loadText(*e, fixture());
        pista = find<PistaLines>(*e);
        car = find<CarBehaviour>(*e);
        painel = find<PainelPontos>(*e);
        ASSERT_TRUE(pista && car && painel);
        pista->layBars();  // the track's start-up layout, without the rest of its start
    }
    // Which palette field a node's colour came from (-1: none of them).
    int colourOf(const std::string& path) {
        const Color c = object(*e, path).renderer->material.color;
        if (c.g != 0.5f) return -1;
        return static_cast<int>(c.r * 16 + 0.5f);
    }
    Node& node(const std::string& path) { return object(*e, path).node; }
    int live(const std::string& name) {
        int k = 0;
        e->scene()->visit([&](SceneObject& o) {
            if (o.name == name && !o.removed() && o.get<CoisasNoCenario>()) ++k;
        });
        return k;
    }

    std::unique_ptr<Engine> e;
    PistaLines* pista = nullptr;
    CarBehaviour* car = nullptr;
    PainelPontos* painel = nullptr;
};

bool near(Vec3 a, Vec3 b) { return glm::all(glm::lessThan(glm::abs(a - b), Vec3(1e-4f))); }

}  // namespace

// ---- phases --------------------------------------------------------------------------

TEST_F(Scenery, EachPhaseSendsItsColoursToMountainsRoadSkyGroundAndBands) {
    struct Row {
        int phase, mon, road, sky, ground, f3, f2, f1;
    } rows[] = {
        {1, 3, 7, 1, 2, 1, 1, 1},       {4, 5, 15, 4, 5, 4, 4, 4},     {6, 7, 11, 4, 7, 4, 4, 8},
        {9, 0, 10, 12, 3, 10, 9, 8},    {10, 0, 10, 13, 3, 14, 10, 9}, {14, 15, 11, 11, 0, 11, 11, 11},
        {16, 9, 11, 15, 0, 15, 15, 15},
    };
    for (const Row& r : rows) {
        pista->cenario = r.phase;
        step(*e);
        SCOPED_TRACE("phase " + std::to_string(r.phase));
        for (int i = 0; i < 24; ++i) ASSERT_EQ(colourOf("Scenery/Montanhas/Mon" + std::to_string(i)), r.mon) << i;
        for (int i = 0; i < 80; ++i) ASSERT_EQ(colourOf("Road/Bar" + std::to_string(i)), r.road) << i;
        EXPECT_EQ(colourOf("Scenery/Fundo"), r.sky);
        EXPECT_EQ(colourOf("Scenery/Chao"), r.ground);
        EXPECT_EQ(colourOf("Scenery/F3"), r.f3);
        EXPECT_EQ(colourOf("Scenery/F2"), r.f2);
        EXPECT_EQ(colourOf("Scenery/F1"), r.f1);
    }
}

TEST_F(Scenery, PhaseZeroOrBeyondSixteenLeavesTheColoursAsTheyWere) {
    pista->cenario = 0;
    step(*e);
    EXPECT_EQ(colourOf("Scenery/Fundo"), -1);  // nothing painted yet: still the scene's white
    pista->cenario = 16;
    step(*e);
    for (int phase : {0, 17, -1}) {
        pista->cenario = phase;
        object(*e, "Road/Bar5").renderer->setColor({1, 0, 0, 1});  // a mark that must survive
        step(*e);
        EXPECT_EQ(colourOf("Scenery/Fundo"), 15) << phase;
        EXPECT_EQ(colourOf("Scenery/Montanhas/Mon0"), 9) << phase;
        EXPECT_EQ(object(*e, "Road/Bar5").renderer->material.color, Color(1, 0, 0, 1)) << phase;
    }
}

TEST_F(Scenery, ColoursAreReappliedEveryFrameEvenWhilePaused) {
    GameControles::gamePausado = true;
    painel->pauseBand = true;
    pista->cenario = 2;
    step(*e);
    object(*e, "Scenery/Chao").renderer->setColor({1, 0, 0, 1});
    step(*e);
    EXPECT_EQ(colourOf("Scenery/Chao"), 2);
}

TEST_F(Scenery, FogShowsOnlyInPhaseFourteen) {
    SceneObject& fog = object(*e, "Scenery/Fog");
    ASSERT_TRUE(fog.activeSelf());  // the scene leaves it on; the scenery turns it off at start
    std::vector<int> phases;
    for (int p = 1; p <= 16; ++p) phases.push_back(p);
    for (int p = 1; p <= 13; ++p) phases.push_back(p);  // and the next day up to the night
    for (int p : phases) {
        pista->cenario = p;
        step(*e);
        EXPECT_EQ(fog.activeSelf(), p == 14) << "phase " << p;
    }
    pista->cenario = 14;
    step(*e);
    pista->cenario = 0;  // a phase value outside the day does not touch it
    step(*e);
    EXPECT_TRUE(fog.activeSelf());
}

TEST_F(Scenery, SnowDampsTheCarsSidewaysStepEveryFrameOfPhaseFour) {
    pista->cenario = 3;
    car->desL = 3.3f;
    step(*e);
    EXPECT_FLOAT_EQ(car->desL, 3.3f);
    pista->cenario = 4;
    step(*e);
    EXPECT_FLOAT_EQ(car->desL, 2.0f);
    step(*e);
    EXPECT_FLOAT_EQ(car->desL, 2.0f / 1.65f);
    GameControles::gamePausado = true;  // paused or frozen, it still runs
    painel->pauseBand = true;
    car->desL = 1.65f;
    step(*e);
    EXPECT_FLOAT_EQ(car->desL, 1.0f);
    pista->cenario = 5;
    car->desL = -1;
    step(*e);
    EXPECT_FLOAT_EQ(car->desL, -1);
}

// ---- bar stepping --------------------------------------------------------------------

TEST(BarStepping, FramesOfStepsWrapsAndThresholds) {
    struct Case {
        int from;
        float v;
        std::vector<int> then;  // index after each frame
    } cases[] = {
        {79, 0.05f, {78, 77}},  // 79 → 0 → 79 → 78
        {2, 0.15f, {79, 77}},  // 2 → 1 → 0, not above 1: 79
        {10, 1.2f, {74, 58}},  // 9, 8, 6, 3, then −1 is not above 2: 79, then 74
        {0, 0.0f, {79, 79}},  // standing still, but bar 0 is the far end
        {79, 0.0f, {79, 79}},  // 79 → 0 → 79
        {40, 0.019f, {40}},
        {78, -0.05f, {79, 1, 2}},  // reversing past the far end goes on at bar 1
        {0, -0.3f, {1, 2}},
        // The two lowest thresholds compared in double precision.
        {40, 0.02f, {40}},  // 0.02f is just below 0.02
        {40, 0.020000001f, {39}},
        {40, 0.1f, {38}},  // 0.1f is just above 0.1
        {40, 0.099999994f, {39}},
    };
    for (const Case& c : cases) {
        int n = c.from;
        for (int expected : c.then) {
            n = scenery::stepBar(n, c.v);
            EXPECT_EQ(n, expected) << "from " << c.from << " at " << c.v;
        }
    }
}

TEST(BarStepping, BarsPerFrameGrowInStepsWithTheSpeed) {
    struct Case {
        float v;
        int bars;
    } cases[] = {{0.0f, 0}, {0.05f, 1}, {0.1f, 2},   {0.24f, 2},  {0.25f, 4}, {0.49f, 4},
                 {0.5f, 7}, {0.74f, 7}, {0.75f, 11}, {0.99f, 11}, {1.0f, 16}, {1.3f, 16}};
    for (const Case& c : cases) EXPECT_EQ(60 - scenery::stepBar(60, c.v), c.bars) << c.v;
}

TEST_F(Scenery, PairStandsOnItsBarMirroredThenStepsAndFreezesWhenPaused) {
    pista->Velo = 0.05f;
    Node& bar79 = *pista->line[79];
    bar79.setPosition({0.7f, -1.8f, 7.04f});  // as if in a curve
    step(*e);
    auto* pair = find<CoisasNaPista>(*e);
    const float w = bar79.scale().x;
    EXPECT_TRUE(near(node("Pair/R").position(), {0.7f + w * 5.5f, -1.5f, 7.04f}));
    EXPECT_TRUE(near(node("Pair/L").position(), {0.7f - w * 5.5f, -1.5f, 7.04f}));
    EXPECT_EQ(pair->n, 78);  // placed on the old bar; the new index is for the next frame
    step(*e);
    EXPECT_EQ(pair->n, 77);
    EXPECT_FLOAT_EQ(node("Pair/R").position().z, pista->line[78]->position().z);

    painel->pauseBand = true;
    steps(*e, 3);
    EXPECT_EQ(pair->n, 77);
    painel->pauseBand = false;
    GameControles::gamePausado = true;
    step(*e);
    EXPECT_EQ(pair->n, 77);
    GameControles::gamePausado = false;
    step(*e);
    EXPECT_EQ(pair->n, 76);
}

// ---- snow scenery ----------------------------------------------------------------------

TEST_F(Scenery, FigureAtTheNearEndGoesAwayAtACrawlAndComesRoundWhenFaster) {
    auto* control = find<CoisasNaPistaControl>(*e);
    ASSERT_NE(control->prefBoneco, nullptr);
    auto figureAtBar1 = [&] {
        auto* c = e->scene()->instantiate(*control->prefBoneco)->get<CoisasNoCenario>();
        c->coisasC = control;
        c->n = 1;
        return c;
    };
    figureAtBar1();
    pista->Velo = 0.05f;
    step(*e);  // 1 → 0: gone at the end of this frame
    EXPECT_EQ(live("Boneco"), 0);

    CoisasNoCenario* c = figureAtBar1();
    pista->Velo = 0.3f;
    step(*e);
    EXPECT_EQ(live("Boneco"), 1);
    EXPECT_EQ(c->n, 77);  // 1 → 0 → 79 → 77
    EXPECT_FLOAT_EQ(c->vel, 0.3f);
}

TEST_F(Scenery, FigureRidesItsBarAndGrowsAsItComesNearer) {
    auto* control = find<CoisasNaPistaControl>(*e);
    SceneObject* o = e->scene()->instantiate(*control->prefBoneco);
    auto* c = o->get<CoisasNoCenario>();
    c->coisasC = control;
    const Vec3 templateScale = c->coisa->scale();
    struct Case {
        int bar;
        float scale;  // 0: the template's own
    } cases[] = {
        {78, 0},     {73, 0},     {72, 0.03f}, {67, 0.03f}, {66, 0.05f}, {54, 0.05f}, {53, 0.06f}, {42, 0.06f},
        {41, 0.08f}, {29, 0.08f}, {28, 0.1f},  {17, 0.1f},  {16, 0.12f}, {0, 0.12f}};  // bar k at depth −5.6 + 0.16·k
    for (const Case& k : cases) {
        c->n = k.bar;
        c->coisa->setScale(templateScale);
        step(*e);
        const Vec3 b = pista->line[k.bar]->position();
        const float w = pista->line[k.bar]->scale().x;
        EXPECT_TRUE(near(o->node.position(), {b.x + w * c->pos, b.y + c->altura, b.z})) << k.bar;
        const Vec3 expect = k.scale == 0 ? templateScale : Vec3(k.scale);
        EXPECT_TRUE(near(c->coisa->scale(), expect)) << "bar " << k.bar << " depth " << b.z;
    }
}

TEST_F(Scenery, SpawnerWorksOnlyInPhaseThreeAndKeepsItsTimersBetweenStays) {
    auto* control = find<CoisasNaPistaControl>(*e);
    const float dt = 0.25f;  // exact in binary: the spawn frames are exact too
    std::vector<float> figures, igloos;
    auto run = [&](float seconds, float& clock) {
        for (int i = 0; i < static_cast<int>(seconds / dt); ++i) {
            const int b = live("Boneco"), g = live("Iglu");
            step(*e, dt);
            clock += dt;
            if (live("Boneco") > b) figures.push_back(clock);
            if (live("Iglu") > g) igloos.push_back(clock);
        }
    };
    float clock = 0;
    pista->cenario = 2;
    run(5, clock);
    EXPECT_TRUE(figures.empty() && igloos.empty());
    EXPECT_EQ(control->timeInstBoneco, 0);

    pista->cenario = 3;
    clock = 0;
    run(20, clock);
    EXPECT_EQ(figures, (std::vector<float>{9, 18}));
    EXPECT_EQ(igloos, (std::vector<float>{16}));
    EXPECT_FLOAT_EQ(control->timeInstBoneco, 2);
    EXPECT_FLOAT_EQ(control->timeInstIglu, 4);

    pista->cenario = 4;  // away from the snow the timers wait
    run(30, clock);
    EXPECT_FLOAT_EQ(control->timeInstBoneco, 2);
    EXPECT_FLOAT_EQ(control->timeInstIglu, 4);

    figures.clear();
    igloos.clear();
    pista->cenario = 3;
    clock = 0;
    run(13, clock);
    EXPECT_EQ(figures, (std::vector<float>{7}));
    EXPECT_EQ(igloos, (std::vector<float>{12}));

    // The copies start at bar 78 of the strip, tied to this spawner.
    e->scene()->visit([&](SceneObject& o) {
        if (auto* c = o.get<CoisasNoCenario>(); c && &o != control->prefBoneco && &o != control->prefIglu) {
            EXPECT_EQ(c->coisasC, control);
            EXPECT_EQ(c->n, 78);  // the track stands still
        }
    });
}

// ---- music -----------------------------------------------------------------------------

TEST_F(Scenery, MusicPiecesFollowTheDay) {
    AudioSource& a = *object(*e, "Music").audio;
    struct Case {
        int day;
        const char* clip;
    } cases[] = {{1, "music_race1"},  {7, "music_race7"}, {8, "music_race1"}, {15, "music_race1"}, {21, "music_race7"},
                 {22, "music_race7"}, {2, "music_race2"}, {0, "music_race2"}, {100, "music_race2"}};
    for (const Case& c : cases) {
        car->nFase = c.day;
        step(*e);
        ASSERT_NE(a.clip(), nullptr);
        EXPECT_EQ(a.clip()->name, c.clip) << "day " << c.day;
        EXPECT_TRUE(a.isPlaying()) << "day " << c.day;
        EXPECT_TRUE(a.playOnStart);
    }
}

TEST_F(Scenery, MusicStartsAgainWhenAPieceEndsAndFollowsTheVolume) {
    AudioSource& a = *object(*e, "Music").audio;
    step(*e);
    EXPECT_TRUE(a.isPlaying());
    EXPECT_FLOAT_EQ(a.volume, GameControles::musicVol);
    const int plays = a.plays;
    steps(*e, 5);
    EXPECT_EQ(a.plays, plays);  // within a day the piece plays on
    ASSERT_GT(a.clip()->lengthSeconds, 0);
    a.seek(a.clip()->lengthSeconds - 0.001);  // the end of the piece
    step(*e);
    step(*e);
    EXPECT_EQ(a.plays, plays + 1);
    EXPECT_LT(a.position(), 0.1);
    GameControles::gamePausado = true;  // the pause screen's slider; the music goes on
    GameControles::musicVol = 0.2f;
    step(*e);
    EXPECT_FLOAT_EQ(a.volume, 0.2f);
    EXPECT_TRUE(a.isPlaying());
    car->nFase = 2;  // a new day: the new piece from its beginning
    step(*e);
    EXPECT_EQ(a.clip()->name, "music_race2");
    EXPECT_EQ(a.plays, plays + 2);
}

TEST_F(Scenery, MusicStopsForGoodWhenTheRaceIsLost) {
    AudioSource& a = *object(*e, "Music").audio;
    steps(*e, 3);
    ASSERT_TRUE(a.isPlaying());
    pista->gameOver = true;
    step(*e);
    EXPECT_FALSE(a.isPlaying());
    car->nFase = 3;
    steps(*e, 10);
    EXPECT_FALSE(a.isPlaying());
}
