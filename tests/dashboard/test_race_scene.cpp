// The race scene as shipped: the dashboard, the arrows and the pause panel are wired and
// placed so that the rules can work.
#include "support/TestSupport.hpp"

#include "cars/CarBehaviour.hpp"
#include "dashboard/PainelPontos.hpp"
#include "cars/TouchButton.hpp"
#include "screens/TelaPauseGame.hpp"
#include "state/GameControles.hpp"
#include "track/PistaLines.hpp"

#include <cmath>
#include <tuple>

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
    // Hidden until the device is touched; then unlit (the arrows' own test shows the reveal).
    EXPECT_EQ(t->setaCima->renderer->material.texture->name, "blank");
    EXPECT_EQ(t->setaEsq->renderer->material.texture->name, "blank");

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

namespace {
// The rectangle a quad covers in its parent's plane: x0, y0, x1, y1.
struct PanelRect {
    float x0, y0, x1, y1;
};
PanelRect rectOf(Engine& e, const std::string& path) {
    const Node& n = object(e, path).node;
    const Vec3 p = n.localPosition(), s = n.scale();
    return {p.x - s.x / 2, p.y - s.y / 2, p.x + s.x / 2, p.y + s.y / 2};
}
}  // namespace

// Every digit and label sits inside its own panel, and the gear has a panel of its own, apart
// from the speed's.
TEST(RaceSceneDashboard, DigitsAndLabelsStayInsideTheirPanelsAndTheGearStandsApart) {
    auto e = makeEngine();
    load(*e, "PlayCarComum");
    const std::string m = "CamMan/Camera/Mostrador/";
    const struct {
        const char* panel;
        std::vector<const char*> inside;
    } panels[] = {
        {"faixaCars", {"Simbolo", "digCars0", "digCars1", "digCars2"}},
        {"faixaFases", {"digFases0", "digFases1"}},
        {"PlacaKmh", {"digKmh0", "digKmh1", "digKmh2", "simbKm"}},
        {"PlacaMarcha", {"digMarcha"}},
    };
    for (const auto& p : panels) {
        const PanelRect outer = rectOf(*e, m + p.panel);
        for (const char* in : p.inside) {
            const PanelRect r = rectOf(*e, m + in);
            EXPECT_TRUE(r.x0 >= outer.x0 - 1e-4f && r.x1 <= outer.x1 + 1e-4f && r.y0 >= outer.y0 - 1e-4f &&
                        r.y1 <= outer.y1 + 1e-4f)
                << in << " sticks out of " << p.panel;
        }
    }
    const PanelRect speed = rectOf(*e, m + "PlacaKmh"), gear = rectOf(*e, m + "PlacaMarcha");
    EXPECT_GT(speed.y0 - gear.y1, 0.02f) << "a gap between the speed and the gear";
    // The odometer's wheels roll down to a height of -0.52; the box's lower lip, drawn over
    // them, hides whatever part of a rolling digit leaves the box.
    Node& wheel = object(*e, "CamMan/Painel/digKms0").node;
    const float digitHalf = std::fabs(wheel.scale().z) * 5.0f;
    Node& box = object(*e, "CamMan/Painel/PlacaKms").node;
    Node& lip = object(*e, "CamMan/Painel/BordaKms").node;
    const float boxBottom = box.position().y - box.scale().y / 2;
    const float lipTop = lip.position().y + lip.scale().y / 2, lipBottom = lip.position().y - lip.scale().y / 2;
    EXPECT_GE(lipTop, boxBottom - 0.02f);
    EXPECT_LE(lipBottom, -0.52f - digitHalf);
    EXPECT_GT(lip.object()->renderer->order, wheel.object()->renderer->order);
}

// The labels and the goal card follow the language; the card shows at the first race of the
// session only, for a few seconds, and fades out.
TEST(RaceSceneDashboard, LabelsFollowTheLanguageAndTheGoalCardShowsOnceThenFades) {
    auto e = makeEngine();
    load(*e, "PlayCarComum");
    step(*e);
    auto tex = [&](const char* n) {
        Texture* t = object(*e, std::string("CamMan/Camera/Mostrador/") + n).renderer->material.texture;
        return t ? t->name : std::string();
    };
    EXPECT_EQ(tex("RotuloCars"), "hud_cars_en");
    EXPECT_EQ(tex("PlacaMarcha"), "hud_gear_en");
    GameControles::Ingles = false;
    GameControles::Portugues = true;
    step(*e);
    EXPECT_EQ(tex("RotuloCars"), "hud_cars_pt");
    EXPECT_EQ(tex("faixaFases"), "hud_day_pt");
    EXPECT_EQ(tex("Meta"), "goal_pt");
    Renderer& card = *object(*e, "CamMan/Camera/Mostrador/Meta").renderer;
    EXPECT_TRUE(card.enabled);
    EXPECT_FLOAT_EQ(card.material.color.a, 1.0f);
    steps(*e, 60 * 4 + 20);  // into the fade
    EXPECT_TRUE(card.enabled);
    EXPECT_LT(card.material.color.a, 0.9f);
    steps(*e, 30);
    EXPECT_FALSE(card.enabled);
    load(*e, "PlayCarComum");  // the next race of the session
    step(*e);
    EXPECT_FALSE(object(*e, "CamMan/Camera/Mostrador/Meta").renderer->enabled);
}

// At the first race the goal card and the controls hint show together: neither covers the
// other, nor the dashboard's panels.
TEST(RaceSceneDashboard, GoalCardClearsTheControlsHintAndThePanels) {
    const int W = 1280, H = 720;
    auto e = makeEngine(1, W, H);
    load(*e, "PlayCarComum");
    steps(*e, 3);
    SceneObject& card = object(*e, "CamMan/Camera/Mostrador/Meta");
    ASSERT_TRUE(card.renderer && card.renderer->enabled);
    // The card in screen pixels: the dashboard hangs 2 units before the camera.
    const Camera* cam = object(*e, "CamMan/Camera").camera.get();
    ASSERT_NE(cam, nullptr);
    const float half = 2.0f * std::tan(cam->verticalFov(static_cast<float>(W) / H) * 3.14159265f / 360.0f);
    const PanelRect c = rectOf(*e, "CamMan/Camera/Mostrador/Meta");
    const float px = H / (2 * half);
    const float top = H / 2.0f - c.y1 * px, bottom = H / 2.0f - c.y0 * px;
    const nlohmann::json gui = dumpFrame(*e, 3, {})["gui"];
    bool sawHint = false;
    for (const auto& g : gui) {
        if (g.value("picture", "").rfind("hint_", 0) != 0) continue;
        sawHint = true;
        const float y0 = g["rect"][1], y1 = y0 + static_cast<float>(g["rect"][3]);
        EXPECT_TRUE(bottom <= y0 || top >= y1) << "card " << top << "-" << bottom << ", hint " << y0 << "-" << y1;
    }
    EXPECT_TRUE(sawHint) << "the first race shows the controls hint";
    for (const char* panel : {"faixaCars", "faixaFases", "PlacaKmh", "PlacaMarcha"}) {
        const PanelRect p = rectOf(*e, std::string("CamMan/Camera/Mostrador/") + panel);
        const bool apart = p.x1 <= c.x0 || p.x0 >= c.x1 || p.y1 <= c.y0 || p.y0 >= c.y1;
        EXPECT_TRUE(apart) << "the goal card covers " << panel;
    }
}

// The day's time bar shrinks from the right as the phase clock runs, its left end fixed at
// the left end of its track, and turns warm in the day's last two phases.
TEST(RaceSceneDashboard, TimeBarShrinksWithTheDayFromItsLeftEnd) {
    auto e = makeEngine();
    load(*e, "PlayCarComum");
    auto* pista = find<PistaLines>(*e);
    step(*e);
    Node& bar = object(*e, "CamMan/Camera/Mostrador/TempoBarra").node;
    const PanelRect track = rectOf(*e, "CamMan/Camera/Mostrador/TempoFundo");
    const float full = bar.scale().x;
    const float left = bar.localPosition().x - full / 2;
    EXPECT_GT(left, track.x0);
    const Color calm = bar.object()->renderer->material.color;
    for (const auto& [phase, countdown, share] :
         {std::tuple{13, 34.0f, 119.0f / 236}, std::tuple{15, 10.0f, 27.0f / 236}}) {
        pista->cenario = phase;
        pista->timeMudaTempo = countdown;
        step(*e);
        EXPECT_NEAR(bar.scale().x / full, share, 0.01f) << phase;
        EXPECT_NEAR(bar.localPosition().x - bar.scale().x / 2, left, 1e-4f) << phase;
    }
    EXPECT_NE(bar.object()->renderer->material.color, calm) << "warm in the last phases";
}
