// How the race feels: stripes and roadside decoration that rush towards the camera at every
// speed, a backdrop in layers, crashes that shake the whole view by their level, phase
// colours that blend, and the card at the turn of a day. Measured on the real race scene.
#include "support/TestSupport.hpp"

#include "support/AllocCounter.hpp"

#include "cars/CarBehaviour.hpp"
#include "cars/CarOponent.hpp"
#include "scenery/CartaoDia.hpp"
#include "scenery/CenariosProgs.hpp"
#include "scenery/EnfeitesPista.hpp"
#include "scenery/FarolPista.hpp"
#include "scenery/ListrasPista.hpp"
#include "scenery/MarcasPista.hpp"
#include "scenery/NaEstrada.hpp"
#include "scenery/Paralaxe.hpp"
#include "scenery/VistaBatida.hpp"
#include "state/GameControles.hpp"
#include "track/PistaLines.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace ot;
using namespace ot::test;

namespace {

constexpr float kW = 1280, kH = 720;

// Where a world point lands on a screen (1280x720 unless told) through the race camera
// (false: behind it).
bool onScreen(const Node& eye, const Camera& cam, Vec3 w, Vec2& p, float W = kW, float H = kH) {
    const float aspect = W / H, t = cam.tanHalfView(aspect);
    const Vec3 q = glm::inverse(eye.rotation()) * (w - eye.position());
    if (q.z <= 0.05f) return false;
    p = {(q.x / (q.z * t * aspect) + 1) * 0.5f * W, (1 - q.y / (q.z * t)) * 0.5f * H};
    return true;
}

template <class T> std::vector<T*> all(Engine& e) {
    std::vector<T*> out;
    e.scene()->visit([&](SceneObject& o) {
        if (auto* c = o.get<T>()) out.push_back(c);
    });
    return out;
}

struct Race {
    std::unique_ptr<Engine> e = makeEngine(1, 1280, 720);
    PistaLines* pista = nullptr;
    CarBehaviour* car = nullptr;
    Node* eye = nullptr;
    Camera* cam = nullptr;
    Race() {
        load(*e, "PlayCarComum");
        step(*e);
        pista = find<PistaLines>(*e);
        car = find<CarBehaviour>(*e);
        eye = &object(*e, "CamMan/Camera").node;
        cam = object(*e, "CamMan/Camera").camera.get();
    }
};

}  // namespace

// A stripe's colour edge (or a lane dash) slides s towards the camera in a frame. On screen it
// must stay nearer to where it was than to where the next edge of that colour (one period P
// nearer) was, or the eye matches it with that one and sees the stripes stand or run
// backwards. Checked for the kerbs, the ground bands and the lane dashes at every depth they
// are drawn on screen, lying down and upright (where the road runs on under the camera), at
// speeds up to the top (just above 0.785).
TEST(RaceFeel, KerbsAndGroundBandsRunTowardsTheCameraAtEverySpeed) {
    Race r;
    const std::vector<ListrasPista*> rows = all<ListrasPista>(*r.e);
    const std::vector<MarcasPista*> dashes = all<MarcasPista>(*r.e);
    ASSERT_GE(rows.size(), 3u) << "two kerbs and the ground bands";
    ASSERT_GE(dashes.size(), 4u) << "the lane dashes";
    const scenery::Faixa road(r.pista->line);
    const float roadY = road.at(0, 0).p.y;
    const auto runsForwards = [&](const std::string& what, float P, float fator, float zMin, float zMax, float y) {
        for (const Vec2 screen : {Vec2(kW, kH), Vec2(1080, 2400)}) {
            int checked = 0;
            for (float v = 0.02f; v <= 0.8f; v += 0.01f) {
                const float s = v * fator;
                for (float z = zMin; z + s <= zMax; z += 0.05f) {
                    Vec2 now, was, next;
                    if (!onScreen(*r.eye, *r.cam, {0, y, z}, now, screen.x, screen.y) || now.y > screen.y || now.y < 0)
                        continue;
                    ASSERT_TRUE(onScreen(*r.eye, *r.cam, {0, y, z + s}, was, screen.x, screen.y));
                    const bool nearer = onScreen(*r.eye, *r.cam, {0, y, z + s - P}, next, screen.x, screen.y);
                    ++checked;
                    if (nearer) {
                        EXPECT_LT(std::fabs(now.y - was.y), std::fabs(now.y - next.y))
                            << what << " at speed " << v << ", depth " << z << ", screen " << screen.x;
                    }
                }
            }
            EXPECT_GT(checked, 1000) << what;
        }
    };
    int kerbs = 0, bands = 0;
    for (ListrasPista* l : rows) {
        (l->segueEstrada ? kerbs : bands) += 1;
        const float P = l->periodo();
        const float zMin = road.z0() - l->antes, zMax = road.z1() + l->alem;
        EXPECT_GE(static_cast<float>(l->pecas.size()) * l->comprimento, zMax - zMin + P) << "the train covers its span";
        runsForwards(l->object().path(), P, l->fator, zMin, zMax, l->segueEstrada ? roadY : l->origem->position().y);
    }
    for (MarcasPista* m : dashes)
        runsForwards(m->object().path(), m->periodo, m->fator, road.z0() - m->antes, road.z1(), roadY);
    EXPECT_EQ(kerbs, 2);
    EXPECT_EQ(bands, 1);
    // And they do slide by the speed, colours taking turns along the row.
    ListrasPista* k = rows.front();
    const float before = k->desloc;
    r.pista->Velo = 0.5f;
    k->update();
    EXPECT_NEAR(std::fmod(k->desloc - before + 2 * k->periodo(), k->periodo()), 0.5f * k->fator, 1e-4f);
    EXPECT_TRUE(k->pecaA(0) && !k->pecaA(static_cast<std::size_t>(k->porCor)));
}

// The odometer's lip hides a unit digit rolled to its lowest (0.205 below its rest) and none
// of a resting one, and the plate closes below the lip, upright as lying down.
TEST(RaceFeel, TheOdometerLipHidesARolledDigitInsideAClosedBox) {
    Race r;
    const auto world = [](const Node& n, Vec3 local) { return Vec3(n.worldMatrix() * glm::vec4(local, 1)); };
    const Node& digit = object(*r.e, "CamMan/Painel/digKms0").node;
    const Node& lip = object(*r.e, "CamMan/Painel/BordaKms").node;
    const Node& plate = object(*r.e, "CamMan/Painel/PlacaKms").node;
    const Vec3 a = world(digit, {0, 0, 5}), b = world(digit, {0, 0, -5});
    const Vec3 rest = a.y < b.y ? a : b, rolled = rest - Vec3(0, 0.205f, 0);
    for (const Vec2 screen : {Vec2(kW, kH), Vec2(1080, 2400)}) {
        Vec2 restP, rolledP, lipTop, lipBottom, plateBottom;
        ASSERT_TRUE(onScreen(*r.eye, *r.cam, rest, restP, screen.x, screen.y));
        ASSERT_TRUE(onScreen(*r.eye, *r.cam, rolled, rolledP, screen.x, screen.y));
        ASSERT_TRUE(onScreen(*r.eye, *r.cam, world(lip, {0, 0.5f, 0}), lipTop, screen.x, screen.y));
        ASSERT_TRUE(onScreen(*r.eye, *r.cam, world(lip, {0, -0.5f, 0}), lipBottom, screen.x, screen.y));
        ASSERT_TRUE(onScreen(*r.eye, *r.cam, world(plate, {0, -0.5f, 0}), plateBottom, screen.x, screen.y));
        const float px = screen.y / 400;  // about a pixel of a 400-line screen
        EXPECT_GE(lipTop.y, restP.y - px) << "the lip over a resting digit, screen " << screen.x;
        EXPECT_GE(lipBottom.y, rolledP.y) << "a rolled digit below the lip, screen " << screen.x;
        EXPECT_GT(plateBottom.y, lipBottom.y + px / 2)
            << "the box open below the lip, screen " << screen.x << ": " << plateBottom.y << " " << lipBottom.y;
    }
}

// At least three decorations in view on each side at any moment, driving at any speed, and
// never two of one look within two places of each other, so no standing pattern can form.
TEST(RaceFeel, RoadsideDecorationIsDenseVariedAndNeverRepeatsNearby) {
    Race r;
    const std::vector<EnfeitesPista*> rows = all<EnfeitesPista>(*r.e);
    ASSERT_EQ(rows.size(), 2u);
    for (EnfeitesPista* row : rows) {
        ASSERT_GE(row->tiposPorClima, 4) << "four kinds per mood";
        ASSERT_EQ(row->climaDaFase.size(), 16u);
        ASSERT_EQ(row->recortes.size(), row->medidas.size());
    }
    int frames = 0;
    for (float v : {0.0f, 0.05f, 0.3f, 0.62f, 0.786f}) {
        for (int f = 0; f < 150; ++f) {
            r.pista->Velo = v;
            step(*r.e);
            ++frames;
            for (EnfeitesPista* row : rows) {
                int inView = 0;
                std::vector<std::pair<float, int>> byDepth;
                for (std::size_t i = 0; i < row->enfeites.size(); ++i) {
                    Node* s = row->enfeites[i];
                    byDepth.push_back({row->profundidade(i), row->tipo(i)});
                    if (!s->object()->renderer->enabled) continue;
                    Vec2 p;
                    const Vec3 c = s->position(), sc = s->scale();
                    if (onScreen(*r.eye, *r.cam, c + Vec3(0, sc.y * 0.5f, 0), p) && p.x > 0 && p.x < kW && p.y > 0 &&
                        p.y < kH)
                        ++inView;
                }
                ASSERT_GE(inView, 3) << "side " << row->lado << " at speed " << v << " frame " << f;
                std::sort(byDepth.begin(), byDepth.end());
                for (std::size_t i = 2; i < byDepth.size(); ++i)
                    ASSERT_TRUE(byDepth[i].second != byDepth[i - 1].second &&
                                byDepth[i].second != byDepth[i - 2].second)
                        << "side " << row->lado << " at speed " << v;
            }
        }
    }
    EXPECT_GT(rows[0]->voltas + rows[1]->voltas, 20) << "sprites came round with new kinds";
    EXPECT_EQ(frames, 750);
}

// The backdrop's layers slide at their own fractions of the track's backdrop step, which
// keeps the rules' value (0.5 + speed per frame at curve level 3), also across its wrap.
TEST(RaceFeel, BackdropLayersMoveAtDifferentRatesDerivedFromTheBackdrop) {
    Race r;
    auto* par = find<Paralaxe>(*r.e);
    ASSERT_TRUE(par && par->fundo == r.pista->movFundo);
    ASSERT_GE(par->camadas.size(), 3u);
    std::vector<float> f = par->fatores;
    ASSERT_EQ(f.size(), par->camadas.size());
    std::sort(f.begin(), f.end());
    EXPECT_EQ(std::unique(f.begin(), f.end()), f.end()) << "every layer at a rate of its own";
    EXPECT_GT(f.front(), 0);
    EXPECT_LT(f.back(), 1) << "the mountains on the backdrop itself are the nearest layer";
    r.pista->pntCurvas = r.pista->p1 = r.pista->posC = -3;
    r.pista->timeRnd = 1000;
    r.pista->movFundo->setPosition({-57.5f, -4, 17.5f});  // a wrap comes within a few frames
    step(*r.e);
    bool wrapped = false;
    for (int k = 0; k < 40; ++k) {
        std::vector<float> was;
        for (Node* c : par->camadas) was.push_back(c->localPosition().x);
        const float bx = r.pista->movFundo->position().x;
        r.pista->Velo = 0.5f;
        step(*r.e);
        const float v = r.pista->Velo;  // the speed the track moved the backdrop with
        const float nx = r.pista->movFundo->position().x;
        wrapped = wrapped || nx > bx;
        EXPECT_NEAR(par->passo, -(v + 0.5f), 1e-4f) << "frame " << k;
        for (std::size_t i = 0; i < par->camadas.size(); ++i) {
            float d = par->camadas[i]->localPosition().x - was[i];
            d -= par->periodo * std::nearbyint(d / par->periodo);
            EXPECT_NEAR(d, par->fatores[i] * par->passo, 1e-3f) << "layer " << i << " frame " << k;
        }
    }
    EXPECT_TRUE(wrapped);
}

// The whole view turns in a crash, more the harder the crash: a point of the backdrop
// moves at least 6 pixels at 720p in a heavy crash, less in a medium, least in a light
// one; each opens with a flash that is gone within a fifth of a second.
TEST(RaceFeel, CrashShakesTheWholeViewByItsLevelAndFlashes) {
    struct Level {
        float pause;
        float most = 0;
    } levels[] = {{0.6f}, {1.0f}, {2.0f}};
    for (Level& lv : levels) {
        Race r;
        auto* v = find<VistaBatida>(*r.e);
        ASSERT_TRUE(v && v->camera == r.eye && v->clarao);
        Vec2 rest, p;
        const Vec3 far{0, 2, 17.5f};  // on the backdrop
        ASSERT_TRUE(onScreen(*r.eye, *r.cam, far, rest));
        r.car->pauseBatida = true;
        r.car->timePause = lv.pause;
        for (int f = 0; f < 90; ++f) {
            step(*r.e);
            ASSERT_TRUE(onScreen(*r.eye, *r.cam, far, p));
            lv.most = std::max(lv.most, glm::length(p - rest));
            const bool flash = v->clarao->object()->renderer->enabled;
            if (f == 0) {
                EXPECT_TRUE(flash) << lv.pause;
            }
            if (f >= 12) {
                EXPECT_FALSE(flash) << lv.pause << " frame " << f;
            }
        }
        ASSERT_TRUE(onScreen(*r.eye, *r.cam, far, p));
        EXPECT_LT(glm::length(p - rest), 0.01f) << "the view comes back to rest";
    }
    std::printf("greatest shake of the backdrop at 720p: light %.1f px, medium %.1f px, heavy %.1f px\n",
                levels[0].most, levels[1].most, levels[2].most);
    EXPECT_GT(levels[0].most, 0.5f);
    EXPECT_GT(levels[1].most, levels[0].most * 1.6f);
    EXPECT_GT(levels[2].most, levels[1].most * 1.6f);
    EXPECT_GE(levels[2].most, 6.0f);
}

// A phase change blends: the first phase shows at once; after a change the colours leave
// the old ones and reach the rules' new colours exactly within a second, then hold them.
TEST(RaceFeel, PhaseColoursBlendIntoTheRulesColoursWithinASecond) {
    Race r;
    auto* cen = find<CenariosProgs>(*r.e);
    ASSERT_TRUE(cen && cen->tempoMistura > 0 && cen->tempoMistura <= 1.0f);
    auto colour = [](Node* n) { return n->object()->renderer->material.color; };
    EXPECT_EQ(colour(cen->fundo), cen->c1);
    EXPECT_EQ(colour(cen->chao), cen->c2);
    struct Change {
        int to;
        Color sky, ground, road, mon;
    };
    // Morning to noon, then straight into a late phase (the clock of a day, pushed along).
    for (const Change& c :
         {Change{2, cen->c4, cen->c2, cen->c7, cen->c3}, Change{13, cen->c11, cen->c0, cen->c11, cen->c15}}) {
        r.pista->startGame = true;
        r.pista->cenario = c.to - 1;
        r.pista->timeMudaTempo = 0.001f;
        step(*r.e);
        ASSERT_EQ(r.pista->cenario, c.to);
        EXPECT_NE(colour(cen->fundo), c.sky) << "no cut at the change";
        int frames = 1;
        while (colour(cen->fundo) != c.sky && frames < 120) step(*r.e), ++frames;
        EXPECT_LE(frames, 60) << "to phase " << c.to;
        EXPECT_EQ(colour(cen->chao), c.ground);
        EXPECT_EQ(colour(cen->Faixa1), c.sky);
        for (Node* b : r.pista->line) ASSERT_EQ(colour(b), c.road);
        for (Node* m : cen->linMon) ASSERT_EQ(colour(m), c.mon);
        steps(*r.e, 30);
        EXPECT_EQ(colour(cen->fundo), c.sky) << "held";
    }
}

// Day 2 begins: its card says DAY 2 and the cars to pass, in the player's language, and
// fades; a lost day shows nothing.
TEST(RaceFeel, ANewDayShowsItsCardWithTheNewCountAndALostDayDoesNot) {
    for (bool english : {true, false}) {
        Race r;
        GameControles::Ingles = english;
        GameControles::Portugues = !english;
        auto* card = find<CartaoDia>(*r.e);
        ASSERT_TRUE(card && card->placa && card->palavraDia && card->palavraCarros);
        EXPECT_FALSE(card->placa->object()->renderer->enabled);
        r.car->nCars = 0;  // quota met: the day's end goes on to day 2
        r.pista->startGame = true;
        r.pista->cenario = 16;
        r.pista->timeMudaTempo = 0.001f;
        step(*r.e);
        step(*r.e);
        ASSERT_EQ(r.car->nFase, 2);
        ASSERT_TRUE(card->mostrando);
        EXPECT_EQ(card->diaMostrado, 2);
        EXPECT_EQ(card->cotaMostrada, r.car->nCars);
        const std::string lang = english ? "_en" : "_pt";
        EXPECT_EQ(card->palavraDia->object()->renderer->material.texture->name, "daycard_day" + lang);
        EXPECT_EQ(card->palavraCarros->object()->renderer->material.texture->name, "daycard_cars" + lang);
        EXPECT_EQ(card->digitosDia[0]->object()->renderer->material.texture->name, "daycard_dig_2");
        EXPECT_FALSE(card->digitosDia[1]->object()->renderer->enabled);
        const std::string count = std::to_string(r.car->nCars);
        for (std::size_t i = 0; i < count.size(); ++i)
            EXPECT_EQ(card->digitosCota[i]->object()->renderer->material.texture->name,
                      std::string("daycard_dig_") + count[i]);
        steps(*r.e, static_cast<int>(card->duracao * 60) + 2);
        EXPECT_FALSE(card->placa->object()->renderer->enabled);
        EXPECT_FALSE(card->mostrando);
    }
    GameControles::resetDefaults();
    Race lost;
    auto* card = find<CartaoDia>(*lost.e);
    lost.car->nCars = 5;
    lost.pista->startGame = true;
    lost.pista->cenario = 16;
    lost.pista->timeMudaTempo = 0.001f;
    steps(*lost.e, 3);
    EXPECT_TRUE(lost.pista->gameOver);
    EXPECT_FALSE(card->mostrando);
}

// At night every opponent's rear lamps are red, whichever light look its lane gives it.
TEST(RaceFeel, RearLampsAreRedAtNight) {
    Race r;
    r.pista->cenario = 13;
    r.pista->timeMudaTempo = 100;
    press(*r.e, Key::W);
    std::map<int, int> looks;
    for (int f = 0; f < 900 && looks.size() < 3; ++f) {
        step(*r.e);
        for (CarOponent* o : all<CarOponent>(*r.e))
            for (int part = 5; part <= 10; ++part) {
                const Renderer* rr = o->carPeca[static_cast<std::size_t>(part)]->object()->renderer.get();
                if (!rr->enabled) continue;
                looks[(part - 5) / 2]++;
                EXPECT_GT(rr->material.color.r, 0.8f) << "part " << part;
                EXPECT_LT(rr->material.color.g, rr->material.color.r * 0.5f) << "part " << part;
                EXPECT_LT(rr->material.color.b, rr->material.color.r * 0.5f) << "part " << part;
            }
    }
    EXPECT_EQ(looks.size(), 3u) << "all three night looks seen";
}

// The player's beam lies on the road ahead of the car at night, inside the road's edges and
// bent with it, narrowing with it; by day it is not drawn.
TEST(RaceFeel, HeadlightBeamLiesOnTheRoadAheadOnlyAtNight) {
    Race r;
    auto* beam = find<FarolPista>(*r.e);
    ASSERT_TRUE(beam && beam->pecas.size() >= 3 && beam->carro == &r.car->car->node);
    for (Node* n : beam->pecas) EXPECT_FALSE(n->object()->renderer->enabled) << "by day";
    r.pista->cenario = 13;
    r.pista->timeMudaTempo = 100;
    for (int level : {0, 3, -4}) {
        r.pista->pntCurvas = r.pista->p1 = r.pista->posC = level;
        r.pista->timeRnd = 1000;
        steps(*r.e, 2);
        const scenery::Faixa road(r.pista->line);
        const Vec3 car = r.car->car->node.position();
        float lastZ = car.z, lastW = 1e9f;
        for (Node* n : beam->pecas) {
            ASSERT_TRUE(n->object()->renderer->enabled) << "level " << level;
            const Vec3 p = n->position();
            const scenery::NaEstrada centre = road.at(p.z, 0);
            EXPECT_GT(p.z, lastZ) << "ahead, one piece after another";
            EXPECT_NEAR(p.y, centre.p.y + beam->altura, 0.02f) << "on the road, not standing up";
            EXPECT_LT(std::fabs(p.x - centre.p.x), 5 * centre.largura) << "inside the road, level " << level;
            const float w = n->scale().x;
            EXPECT_LT(w, lastW) << "narrowing with the road";
            lastZ = p.z;
            lastW = w;
        }
    }
}

// The moments this look adds to a race allocate nothing in their frames: a phase change and
// its blend, a crash of each level with its flash and shake, the turn of a day and its card.
TEST(RaceFeel, PhaseChangeCrashAndNewDayFramesAllocateNothing) {
    Race r;
    press(*r.e, Key::W);
    steps(*r.e, 120);
    struct Moment {
        const char* what;
        std::function<void()> start;
    };
    const Moment moments[] = {
        {"phase change", [&] { r.pista->startGame = true, r.pista->timeMudaTempo = 0.001f; }},
        {"light crash", [&] { r.car->pauseBatida = true, r.car->timePause = 0.6f; }},
        {"heavy crash", [&] { r.car->pauseBatida = true, r.car->timePause = 2.0f; }},
        {"new day", [&] { r.car->nCars = 0, r.pista->cenario = 16, r.pista->timeMudaTempo = 0.001f; }},
    };
    for (const Moment& m : moments) {
        m.start();
        int counted = 0;
        for (int f = 0; f < 90; ++f) {
            const long changes = r.e->scene()->structuralChanges();
            test::allocations = 0;
            test::countingAllocations = true;
            step(*r.e);
            test::countingAllocations = false;
            if (r.e->scene()->structuralChanges() != changes) continue;  // a car made or gone
            ++counted;
            ASSERT_EQ(test::allocations, 0) << m.what << ", frame " << f;
        }
        EXPECT_GT(counted, 45) << m.what;
    }
    EXPECT_EQ(r.car->nFase, 2);
}

// Standing still, no sprite comes round: a new mood still reaches every sprite, fading out
// and in again rather than popping, within about three seconds.
TEST(RaceFeel, AtRestANewMoodReachesEverySpriteThroughAFade) {
    Race r;
    EnfeitesPista* row = all<EnfeitesPista>(*r.e).front();
    ASSERT_EQ(row->clima(0), 0);
    r.pista->cenario = 13;  // night
    r.pista->timeMudaTempo = 100;
    float least = 1;
    int frames = 0;
    auto allNight = [&] {
        for (std::size_t i = 0; i < row->enfeites.size(); ++i)
            if (row->clima(i) != 3) return false;
        return true;
    };
    while (!allNight() && frames < 400) {
        step(*r.e);
        ++frames;
        for (Node* s : row->enfeites) least = std::min(least, s->object()->renderer->material.color.a);
    }
    EXPECT_LE(frames, 200);
    EXPECT_LT(least, 0.2f) << "faded out before the change; frames " << frames;
    steps(*r.e, 30);
    for (Node* s : row->enfeites) EXPECT_FLOAT_EQ(s->object()->renderer->material.color.a, 1.0f) << "and back in";
}
