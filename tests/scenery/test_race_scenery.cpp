// The scenery as the race scene wires it: every reference in place, and the pieces reacting
// to the real track, car and dashboard.
#include "support/TestSupport.hpp"

#include "cars/CarBehaviour.hpp"
#include "scenery/CenariosProgs.hpp"
#include "scenery/CoisasNaPista.hpp"
#include "scenery/CoisasNaPistaControl.hpp"
#include "scenery/CoisasNoCenario.hpp"
#include "scenery/BarStepping.hpp"
#include "scenery/MarcasPista.hpp"
#include "scenery/SonsemOutros.hpp"
#include "track/PistaLines.hpp"

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <vector>
#include <string>

using namespace ot;
using namespace ot::test;

TEST(RaceScenery, SceneWiresEveryPieceOfTheScenery) {
    auto e = makeEngine();
    load(*e, "PlayCarComum");
    auto* pista = find<PistaLines>(*e);
    auto* cen = find<CenariosProgs>(*e);
    ASSERT_TRUE(pista && cen);
    EXPECT_EQ(pista->movFundo, &object(*e, "Scenery/Backdrop").node);
    EXPECT_EQ(cen->pista, pista);
    EXPECT_EQ(cen->car, find<CarBehaviour>(*e));
    for (Node* n : {cen->fundo, cen->chao, cen->Faixa1, cen->Faixa2, cen->Faixa3, cen->Neblina}) {
        ASSERT_NE(n, nullptr);
        if (n != cen->Neblina) {
            EXPECT_TRUE(n->object()->renderer) << n->object()->path();
        }
    }
    ASSERT_EQ(cen->linMon.size(), 24u);
    for (Node* n : cen->linMon) EXPECT_TRUE(n && n->object()->renderer);

    std::set<int> bars;
    e->scene()->visit([&](SceneObject& o) {
        if (auto* p = o.get<CoisasNaPista>()) {
            EXPECT_EQ(p->pista, pista) << o.path();
            EXPECT_NE(p->painel, nullptr) << o.path();
            EXPECT_TRUE(p->c1 && p->c2 && p->c1 != p->c2) << o.path();
            EXPECT_TRUE(p->n >= 0 && p->n <= 79) << o.path();
            bars.insert(p->n);
        }
    });
    EXPECT_GE(bars.size(), 2u);  // pairs on different bars make a row, not a clump

    auto* control = find<CoisasNaPistaControl>(*e);
    ASSERT_TRUE(control && control->pista == pista);
    for (SceneObject* t : {control->prefBoneco, control->prefIglu}) {
        ASSERT_NE(t, nullptr);
        auto* c = t->get<CoisasNoCenario>();
        ASSERT_NE(c, nullptr) << t->name;
        EXPECT_NE(c->coisa, nullptr) << t->name;
    }
    EXPECT_LT(control->prefBoneco->get<CoisasNoCenario>()->pos * control->prefIglu->get<CoisasNoCenario>()->pos, 0)
        << "figures and igloos on opposite sides";

    auto* music = find<SonsemOutros>(*e);
    ASSERT_TRUE(music && music->object().audio);
    EXPECT_EQ(music->pista, pista);
    EXPECT_EQ(music->car, find<CarBehaviour>(*e));
    for (int d = 1; d <= 7; ++d) {
        ASSERT_NE(music->musicOfDay(d), nullptr) << d;
        EXPECT_EQ(music->musicOfDay(d)->name, "music_race" + std::to_string(d));
    }
}

TEST(RaceScenery, LosingTheRaceSilencesTheMusicAndTheFogWaitsForItsPhase) {
    auto e = makeEngine();
    load(*e, "PlayCarComum");
    auto* pista = find<PistaLines>(*e);
    auto* car = find<CarBehaviour>(*e);
    AudioSource& music = *object(*e, "Music").audio;
    SceneObject& fog = object(*e, "Scenery/Neblina");
    step(*e);
    EXPECT_TRUE(music.isPlaying());
    EXPECT_EQ(music.clip()->name, "music_race1");
    EXPECT_FALSE(fog.activeSelf());
    EXPECT_EQ(object(*e, "Scenery/Layers/Clouds/Puff0Tile1").renderer->material.color, find<CenariosProgs>(*e)->c1);

    // The last second of the day with cars still to pass.
    pista->startGame = true;
    pista->cenario = 16;
    pista->timeMudaTempo = 0.01f;
    car->nCars = 3;
    step(*e);
    ASSERT_TRUE(pista->gameOver);
    EXPECT_FALSE(music.isPlaying());
    steps(*e, 30);
    EXPECT_FALSE(music.isPlaying());
    EXPECT_FALSE(fog.activeSelf());
}

// Posts hop whole bars, so at a steady speed they can only stand on a few spots. Two rows of
// the same look read as running forwards only while the one behind is more than two hops
// away; rows of different looks are told apart by shape, but two pairs that ever land on one
// bar stay merged for good. Checked after many speed histories.
TEST(RaceScenery, PostsStayApartAndNeverReadBackwardsAtSteadySpeeds) {
    auto e = makeEngine();
    load(*e, "PlayCarComum");
    step(*e);  // at rest: the pairs keep their bars, their looks are cut from their sheet
    std::vector<int> start;
    struct Look {
        const Texture* picture;
        Vec4 cut;
        bool operator==(const Look& o) const { return picture == o.picture && cut == o.cut; }
    };
    std::vector<Look> look;
    e->scene()->visit([&](SceneObject& o) {
        if (auto* p = o.get<CoisasNaPista>()) {
            start.push_back(p->n);
            const Renderer& r = *p->c1->object()->renderer;
            look.push_back({r.material.texture, r.uvRect});
        }
    });
    ASSERT_GE(start.size(), 2u);
    struct Case {
        float speed;
        int hop;
    };
    for (Case c : {Case{0.3f, 4}, Case{0.6f, 7}, Case{0.786f, 11}}) {
        for (unsigned history = 0; history < 60; ++history) {
            std::vector<int> n = start;
            std::mt19937 rng(history);
            std::uniform_real_distribution<float> speed(0.0f, 0.79f);
            std::uniform_int_distribution<int> frames(5, 200);
            for (int leg = 0; leg < 8; ++leg) {
                const float v = speed(rng);
                for (int f = frames(rng); f > 0; --f)
                    for (int& k : n) k = scenery::stepBar(k, v);
            }
            for (int f = 0; f < 120; ++f)
                for (int& k : n) k = scenery::stepBar(k, c.speed);
            for (size_t i = 0; i < n.size(); ++i)
                for (size_t j = i + 1; j < n.size(); ++j) {
                    const int d = std::abs(n[i] - n[j]), gap = std::min(d, 80 - d);
                    EXPECT_GT(gap, look[i] == look[j] ? 2 * c.hop - 1 : 0)
                        << "speed " << c.speed << " history " << history;
                }
        }
    }
}

// The lane dashes slide smoothly with the speed, sit on the road between the bars around
// them (curves included), and are spaced so that a frame's slide at top speed stays under
// half a spacing.
TEST(RaceScenery, LaneDashesSlideWithTheSpeedAndFollowTheBentRoad) {
    auto e = makeEngine();
    load(*e, "PlayCarComum");
    auto* pista = find<PistaLines>(*e);
    std::vector<MarcasPista*> rows;
    e->scene()->visit([&](SceneObject& o) {
        if (auto* m = o.get<MarcasPista>()) rows.push_back(m);
    });
    ASSERT_GE(rows.size(), 2u);
    // Dash k sits at z0 + k P - slide: with the slide under P, no gap opens before the first
    // bar while it is drawn at most P before it, nor short of the last bar while the last dash,
    // (n - 1) P on, reaches past it. (That they run forwards on screen is a race-feel test.)
    const float zFirst = pista->line[0]->position().z, zLast = pista->line.back()->position().z;
    for (MarcasPista* m : rows) {
        EXPECT_LE(m->antes, m->periodo) << "a dash missing right before the first bar";
        ASSERT_GE(static_cast<float>(m->marcas.size() - 1) * m->periodo, zLast - zFirst)
            << "dashes cover the whole strip";
    }
    step(*e);
    const float before = rows[0]->desloc;
    pista->Velo = 0.5f;
    step(*e);
    EXPECT_NEAR(std::fmod(rows[0]->desloc - before + 2 * rows[0]->periodo, rows[0]->periodo), 0.5f * rows[0]->fator,
                1e-4f);
    // Bend the strip by hand: a dash between bars k and k+1 sits between their centres.
    for (size_t i = 0; i < pista->line.size(); ++i) {
        Vec3 p = pista->line[i]->position();
        pista->line[i]->setPosition({0.02f * static_cast<float>(i * i) / 10.0f, p.y, p.z});
    }
    rows[0]->update();
    for (Node* d : rows[0]->marcas) {
        if (!d->object()->renderer->enabled) continue;
        const float z = d->position().z;
        const float z0 = pista->line[0]->position().z;
        if (z < z0) continue;
        const size_t k = std::min<size_t>(78, static_cast<size_t>((z - z0) / 0.16f));
        const float xa = pista->line[k]->position().x + pista->line[k]->scale().x * rows[0]->pos;
        const float xb = pista->line[k + 1]->position().x + pista->line[k + 1]->scale().x * rows[0]->pos;
        EXPECT_GE(d->position().x, std::min(xa, xb) - 1e-3f);
        EXPECT_LE(d->position().x, std::max(xa, xb) + 1e-3f);
    }
}
