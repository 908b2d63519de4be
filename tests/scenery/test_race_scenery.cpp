// The scenery as the race scene wires it: every reference in place, and the pieces reacting
// to the real track, car and dashboard.
#include "support/TestSupport.hpp"

#include "cars/CarBehaviour.hpp"
#include "scenery/CenariosProgs.hpp"
#include "scenery/CoisasNaPista.hpp"
#include "scenery/CoisasNaPistaControl.hpp"
#include "scenery/CoisasNoCenario.hpp"
#include "scenery/SonsemOutros.hpp"
#include "track/PistaLines.hpp"

#include <set>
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
        if (n != cen->Neblina) { EXPECT_TRUE(n->object()->renderer) << n->object()->path(); }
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
    EXPECT_GE(bars.size(), 3u);  // pairs on different bars make a row, not a clump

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
    EXPECT_EQ(object(*e, "Scenery/Backdrop/Sky1").renderer->material.color, find<CenariosProgs>(*e)->c1);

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
