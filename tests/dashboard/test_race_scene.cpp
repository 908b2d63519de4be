// The race scene as shipped: the dashboard, the arrows and the pause panel are wired and
// placed so that the rules can work.
#include "support/TestSupport.hpp"

#include "cars/CarBehaviour.hpp"
#include "dashboard/PainelPontos.hpp"
#include "input/TouchButton.hpp"
#include "screens/TelaPauseGame.hpp"
#include "state/GameControles.hpp"
#include "track/PistaLines.hpp"

using namespace ot;
using namespace ot::test;

TEST(RaceSceneDashboard, EveryReferenceAndPictureIsThere) {
    auto e = makeEngine();
    load(*e, "PlayCarComum");
    auto* p = find<PainelPontos>(*e);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->pista, find<PistaLines>(*e));
    EXPECT_EQ(p->car, find<CarBehaviour>(*e));
    EXPECT_EQ(p->camMan, &object(*e, "CamMan").node);
    EXPECT_EQ(p->digKms.size(), 5u);
    EXPECT_EQ(p->digCars.size(), 3u);
    EXPECT_EQ(p->digFases.size(), 2u);
    EXPECT_EQ(p->digKmh.size(), 3u);
    for (auto* rowp : {&p->digKms, &p->digCars, &p->digFases, &p->digKmh})
        for (Node* n : *rowp) EXPECT_TRUE(n && n->object()->renderer);
    for (Node* n : {p->Simbolo, p->faixaCars, p->faixaFases, p->faixaPink, p->digMarcha, p->simbKm})
        EXPECT_TRUE(n && n->object()->renderer);
    EXPECT_EQ(p->nLar.size(), 10u);
    EXPECT_EQ(p->nVer.size(), 10u);
    EXPECT_EQ(p->nPre.size(), 11u);
    EXPECT_EQ(p->nDLar.size(), 10u);
    EXPECT_EQ(p->nDPre.size(), 10u);
    for (auto* t : {&p->nLar, &p->nVer, &p->nPre, &p->nDLar, &p->nDPre})
        for (Texture* x : *t) EXPECT_NE(x, nullptr);
    for (Texture* x : {p->txtCar, p->txtTrofeu, p->txtBDir, p->txtBEsq, p->txtKmh, p->txtMph}) EXPECT_NE(x, nullptr);
    EXPECT_NE(p->beep, nullptr);
    EXPECT_NE(p->bandeirada, nullptr);
    EXPECT_TRUE(p->object().audio);
    EXPECT_FALSE(p->faixaPink->object()->renderer->enabled);
    // The track and the car see this dashboard.
    EXPECT_EQ(find<PistaLines>(*e)->painel, p);
    EXPECT_EQ(find<CarBehaviour>(*e)->painel, p);

    auto* t = find<TouchButton>(*e);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->pista, p->pista);
    EXPECT_EQ(t->car, p->car);
    for (SceneObject* a : {t->setaCima, t->setaBaixo, t->setaDir, t->setaEsq}) EXPECT_TRUE(a && a->renderer);
    EXPECT_EQ(t->setaCima->renderer->material.texture, t->setaCimaOff);
    EXPECT_EQ(t->setaEsq->renderer->material.texture, t->setaEsqOff);

    auto* g = find<TelaPauseGame>(*e);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->pista, p->pista);
    ASSERT_NE(g->HUDPause, nullptr);
    EXPECT_FALSE(g->HUDPause->activeSelf());
    for (auto* v : {&g->btnBack, &g->btnMain, &g->labGamePaused, &g->labInercia, &g->labDirecao, &g->labSoundVol,
                    &g->labMusicVol}) {
        ASSERT_EQ(v->size(), 2u);
        EXPECT_NE((*v)[0], nullptr);
        EXPECT_NE((*v)[1], nullptr);
    }
}

TEST(RaceSceneDashboard, WheelsCanRollAndTheDashboardFollowsTheRig) {
    auto e = makeEngine();
    load(*e, "PlayCarComum");
    auto* p = find<PainelPontos>(*e);
    for (Node* w : p->digKms) {
        EXPECT_GE(w->position().y, -0.52f) << w->object()->name;
        const Vec3 down = w->rotation() * Vec3(0, 0, 1);
        EXPECT_NEAR(down.y, -1.0f, 1e-3) << "own z points down";
    }
    // Everything of the dashboard hangs under the rig that the track moves with the car.
    for (Node* n : {p->digKms[0], p->digCars[0], p->Simbolo, p->digKmh[0]}) {
        const Node* up = n;
        while (up && up != p->camMan) up = up->parent();
        EXPECT_EQ(up, p->camMan) << n->object()->name;
    }
}

TEST(RaceSceneDashboard, ThrottleShowsASpeedAndRollsTheOdometer) {
    auto e = makeEngine();
    load(*e, "PlayCarComum");
    auto* p = find<PainelPontos>(*e);
    press(*e, Key::W);
    steps(*e, 240);
    EXPECT_TRUE(p->pista->startGame);
    EXPECT_GT(p->Kmh, 0);
    EXPECT_GT(GameControles::pontos, 0);
    EXPECT_EQ(GameControles::strPts.size(), 5u);
    EXPECT_GE(GameControles::maxKmh, p->Kmh);
}

// The beep and the flag call play on the dashboard's own source; it follows the sound
// volume like every other sound, also while the race is paused.
TEST(RaceSceneDashboard, BeepAndFlagFollowTheSoundVolume) {
    auto e = makeEngine();
    load(*e, "PlayCarComum");
    auto* p = find<PainelPontos>(*e);
    ASSERT_TRUE(p && p->object().audio);
    for (float v : {0.0f, 0.35f, 1.0f}) {
        GameControles::soundVol = v;
        GameControles::gamePausado = v > 0.5f;
        step(*e);
        EXPECT_FLOAT_EQ(p->object().audio->volume, v);
    }
    GameControles::gamePausado = false;
}
