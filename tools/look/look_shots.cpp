// Pictures for judging the game's look: the autopilot races headless and the renderer saves
// frames at chosen moments (phases, steady speeds, crashes, screens).
//
//   look_shots phases OUT [WxH]        one frame in the middle of each of the 16 phases
//   look_shots strip SPEED OUT [WxH]   8 consecutive frames at a steady speed (top: 0.786)
//   look_shots crash OUT [WxH]         frames after a light, a medium and a heavy crash
//   look_shots curve SPEED N OUT [WxH] N consecutive frames in a curve at a steady speed
//   look_shots held OUT [WxH]          each phase 1..16 held and driven into for 3 s (quick)
//   look_shots newday OUT [WxH]        the turn of a day: frames of the new day's card
//                                      (OT_LOOK_LANG=pt: in Portuguese)
//   look_shots scene NAME F1,F2,.. OUT [WxH]   frames of a scene with no input
//   look_shots gameover OUT [WxH[@DPI]] the game-over screen after a race that beat two of
//                                      the three records, in English and in Portuguese
//   look_shots lanes OUT [WxH]         the car between cars in the lanes either side of it,
//                                      level and a length ahead, on the straight and in the
//                                      sharpest bends
//   look_shots demo OUT [WxH[@DPI]]     the menu's demo race with its call to play, then the
//                                      player's first race after it, in both languages
#include "autopilot/Autopilot.hpp"

#include "cars/CarBehaviour.hpp"
#include "cars/CarControles.hpp"
#include "cars/CarOponent.hpp"
#include "cars/OpponentCore.hpp"
#include "platform/Engine.hpp"
#include "platform/gl/Offscreen.hpp"
#include "autopilot/Demo.hpp"
#include "dashboard/AvisoMeta.hpp"
#include "dashboard/ControlsHint.hpp"
#include "state/GameControles.hpp"
#include "state/Recordes.hpp"
#include "track/PistaLines.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace ot;

namespace {
int W = 1280, H = 720;
std::unique_ptr<OffscreenRenderer> gl;

template <class T> T* findIn(Engine& e) {
    T* found = nullptr;
    e.scene()->visit([&](SceneObject& o) {
        if (!found)
            if (auto* t = o.get<T>()) found = t;
    });
    return found;
}

void frame(Engine& e, const std::string& shot = {}) {
    e.input.finishEvents();
    e.setRenderer(shot.empty() ? nullptr : gl.get());
    e.frame(1.0f / 60.0f);
    if (!shot.empty() && !gl->savePng(shot)) std::fprintf(stderr, "cannot write %s\n", shot.c_str());
    e.input.endFrame();
}

std::string name(const std::string& out, const char* fmt, int i) {
    char b[64];
    std::snprintf(b, sizeof b, fmt, i);
    return out + "/" + b;
}

// Drives with the autopilot, keeping the speed near `target` (0 = flat out).
void drive(Engine& e, autopilot::Autopilot& p, PistaLines* t, float target) {
    p.drive(e);
    if (target > 0 && t->Velo > target) e.input.setKey(Key::W, false);
}

int phases(Engine& e, const std::string& out) {
    e.loadSceneNow("PlayCarComum");
    auto* t = findIn<PistaLines>(e);
    autopilot::Autopilot p;
    frame(e, name(out, "phase00_rest.png", 0));
    static const float dur[17] = {0, 17, 17, 17, 34, 4, 4, 4, 4, 4, 4, 4, 4, 34, 34, 34, 17};
    int last = t->cenario, since = 0;
    for (long f = 0; f < 60L * 250 && e.scene()->name() == "PlayCarComum"; ++f) {
        drive(e, p, t, 0);
        const int c = t->cenario;
        if (c != last) since = 0, last = c;
        ++since;
        const bool mid = c >= 1 && c <= 16 && since == static_cast<int>(dur[c] * 30);
        frame(e, mid ? name(out, "phase%02d.png", c) : std::string());
        if (mid && c == 16) break;
    }
    return 0;
}

// A race driven at a steady speed, for shots of consecutive frames.
struct SteadyDrive {
    Engine& e;
    float speed;
    PistaLines* t = nullptr;
    CarBehaviour* car = nullptr;
    autopilot::Autopilot p;

    SteadyDrive(Engine& engine, float at) : e(engine), speed(at) {
        e.loadSceneNow("PlayCarComum");
        t = findIn<PistaLines>(e);
        car = findIn<CarBehaviour>(e);
    }
    float target() const { return speed >= 0.78f ? 0 : speed; }
    // One frame; flat out, the autopilot steers and the throttle stays down.
    void step(const std::string& shot = {}) {
        drive(e, p, t, target());
        if (target() == 0) e.input.setKey(Key::W, true), e.input.setKey(Key::S, false);
        frame(e, shot);
    }
    // Drives until the car has kept to the speed, with no crash pause and `also` holding,
    // for more than `frames` frames in a row (230 s at the most).
    template <class Also> void settle(int frames, Also also) {
        int steady = 0;
        for (long f = 0; f < 60L * 230; ++f) {
            step();
            const bool near = target() > 0 ? std::fabs(t->Velo - speed) < 0.012f : t->Velo > 0.78f;
            steady = near && !car->pauseBatida && also() ? steady + 1 : 0;
            if (steady > frames) break;
        }
    }
};

int strip(Engine& e, float speed, const std::string& out) {
    SteadyDrive d(e, speed);
    d.settle(90, [] { return true; });
    for (int i = 0; i < 8; ++i) d.step(name(out, "strip%d.png", i));
    std::printf("speed %.3f\n", d.t->Velo);
    return 0;
}

int crash(Engine& e, const std::string& out) {
    // A fresh race for each level: driving into the nearest car ahead, slowly for the light
    // crash, at a medium speed for the medium one, flat out for the heavy one.
    for (int level : {1, 2, 3}) {
        e.loadSceneNow("PlayCarComum");
        auto* t = findIn<PistaLines>(e);
        auto* car = findIn<CarBehaviour>(e);
        bool was = false;
        for (long f = 0; f < 60L * 200; ++f) {
            // Steer at the nearest car ahead, as a careless driver would.
            const CarOponent* ahead = nullptr;
            const Vec3 me = car->car ? car->car->node.position() : Vec3(0);
            e.scene()->visit([&](SceneObject& o) {
                if (auto* c = o.get<CarOponent>())
                    if (!o.removed() && c->opCar) {
                        // Slow, the traffic comes from behind: steer at the nearest car either way.
                        const float d = level == 1 ? std::fabs(c->posZ - me.z) : c->posZ - me.z;
                        const float best =
                            ahead ? (level == 1 ? std::fabs(ahead->posZ - me.z) : ahead->posZ - me.z) : 1e9f;
                        if (d > 0 && d < best) ahead = c;
                    }
            });
            const float dx = ahead ? ahead->opCar->position().x - me.x : 0;
            e.input.setKey(Key::A, dx < -0.05f);
            e.input.setKey(Key::D, dx > 0.05f);
            e.input.setKey(Key::W, level == 3 || t->Velo < (level == 1 ? 0.27f : 0.38f));
            e.input.setKey(Key::S, false);
            const float v = t->Velo;
            frame(e);
            if (e.scene()->name() != "PlayCarComum") break;
            const bool right = level == 3 ? v > 0.43f : level == 2 ? v > 0.28f && v <= 0.43f : v <= 0.28f;
            if (car->pauseBatida && !was && right) {
                const char* fmt = level == 3 ? "heavy%d.png" : level == 2 ? "medium%d.png" : "light%d.png";
                for (int i = 0; i < 8; ++i) frame(e, name(out, fmt, i));
                break;
            }
            was = car->pauseBatida;
        }
    }
    return 0;
}

int scene(Engine& e, const std::string& sc, const std::string& list, const std::string& out) {
    e.loadSceneNow(sc);
    std::vector<long> want;
    std::stringstream ss(list);
    for (std::string part; std::getline(ss, part, ',');) want.push_back(std::atol(part.c_str()));
    long lastF = 0;
    for (long f : want) lastF = std::max(lastF, f);
    for (long f = 0; f <= lastF; ++f) {
        std::string shot;
        for (long w : want)
            if (w == f) shot = out + "/" + sc + "_" + std::to_string(f) + ".png";
        frame(e, shot);
    }
    return 0;
}
int gameover(Engine& e, const std::string& out) {
    for (bool english : {true, false}) {
        GameControles::Ingles = english;
        GameControles::Portugues = !english;
        // The records before the race; the race beats the distance and the day, not the speed.
        Recordes::distancia = 987;
        Recordes::dia = 2;
        Recordes::velocidade = 301;
        Recordes::velocidadeKmh = true;
        GameControles::pontos = 1234;
        GameControles::maxKmh = 276;
        GameControles::fase = 5;  // lost on day 4
        GameControles::numBand = 3;
        GameControles::cars = 17;
        e.loadSceneNow("TelaGameOver");
        for (int f = 0; f < 30; ++f)
            frame(e, f == 29 ? name(out, english ? "gameover_en.png" : "gameover_pt.png", 0) : "");
    }
    return 0;
}
int demo(Engine& e, const std::string& out) {
    for (bool english : {true, false}) {
        GameControles::Ingles = english;
        GameControles::Portugues = !english;
        AvisoMeta::vista = false;
        ControlsHint::shown = false;
        const char* l = english ? "en" : "pt";
        e.loadSceneNow("TelaPlay");
        for (int f = 0; f < 60 * 40 && !DemoState::running; ++f) frame(e);
        for (int f = 0; f < 240; ++f) frame(e, f == 239 ? out + "/demo_" + l + ".png" : "");
        e.input.setKey(Key::Return, true);
        frame(e);
        e.input.setKey(Key::Return, false);
        frame(e);
        e.loadSceneNow("PlayCarComum");
        for (int f = 0; f < 30; ++f) frame(e, f == 29 ? out + "/first_race_" + l + ".png" : "");
    }
    return 0;
}

int curve(Engine& e, float speed, int count, const std::string& out) {
    SteadyDrive d(e, speed);
    d.settle(20, [&] { return std::abs(d.t->posC) >= 2; });
    for (int i = 0; i < count; ++i) d.step(name(out, "curve%02d.png", i));
    std::printf("speed %.3f level %d\n", d.t->Velo, d.t->posC);
    return 0;
}

int held(Engine& e, const std::string& out) {
    for (int phase = 1; phase <= 16; ++phase) {
        e.loadSceneNow("PlayCarComum");
        auto* t = findIn<PistaLines>(e);
        autopilot::Autopilot p;
        for (int f = 0; f < 240; ++f) {
            drive(e, p, t, 0);
            if (f == 60) t->cenario = phase, t->timeMudaTempo = 100;
            frame(e, f == 239 ? name(out, "held%02d.png", phase) : std::string());
        }
    }
    return 0;
}

int newday(Engine& e, const std::string& out) {
    // OT_LOOK_LANG=pt: the card in Portuguese.
    const char* lang = std::getenv("OT_LOOK_LANG");
    GameControles::Ingles = !(lang && std::string(lang) == "pt");
    GameControles::Portugues = !GameControles::Ingles;
    e.loadSceneNow("PlayCarComum");
    auto* t = findIn<PistaLines>(e);
    auto* car = findIn<CarBehaviour>(e);
    autopilot::Autopilot p;
    // The day's quota met early (its flag pause over by frame 300), then the day's last moment.
    for (int f = 0; f < 520; ++f) {
        drive(e, p, t, 0.5f);
        if (f == 60) car->nCars = 0;
        if (f == 320) t->cenario = 16, t->timeMudaTempo = 0.05f;
        const bool shot = f == 310 || f == 335 || f == 360 || f == 450;
        frame(e, shot ? name(out, "newday%03d.png", f) : std::string());
    }
    return 0;
}

int lanes(Engine& e, const std::string& out) {
    const int levels[3] = {0, 3, -4};
    for (int level : levels)
        for (float ahead : {0.0f, 1.3f}) {
            e.loadSceneNow("PlayCarComum");
            auto* t = findIn<PistaLines>(e);
            auto* car = findIn<CarBehaviour>(e);
            auto* traffic = findIn<CarControles>(e);
            frame(e);
            traffic->object().setActive(false);
            std::vector<CarOponent*> ops;
            const int lanesOf[2] = {0, 2};
            for (int i = 0; i < 2; ++i) {
                auto* op = e.scene()->instantiate(*traffic->moldeOpCar)->get<CarOponent>();
                op->carC = traffic;
                op->posZ = car->node().position().z;
                ops.push_back(op);
            }
            for (int f = 0; f < 12; ++f) {
                t->Velo = 0.62f;
                t->posC = t->p1 = t->pntCurvas = level;
                t->timeRnd = 1e9f;
                ot::Node& n = car->node();
                const int bar = oppcore::barUnder(t->line, n.position().z, 0);
                ot::Vec3 p = n.position();
                p.x = oppcore::laneXAt(t->line, bar, p.z, 1);
                n.setPosition(p);
                for (size_t i = 0; i < ops.size(); ++i) {
                    ops[i]->posCar = lanesOf[i];
                    ops[i]->veloI = t->Velo;
                    ops[i]->posZ = car->node().position().z + ahead;
                }
                char shot[64];
                std::snprintf(shot, sizeof shot, "lanes-level%d-%s.png", level, ahead > 0 ? "ahead" : "level");
                frame(e, f == 11 ? out + "/" + shot : std::string());
            }
        }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(
            stderr, "usage: look_shots phases|strip|crash|curve|held|newday|scene|gameover|demo ... OUT [WxH[@DPI]]\n");
        return 2;
    }
    const std::string mode = argv[1];
    const int sizeArg = mode == "strip" ? 4 : mode == "scene" || mode == "curve" ? 5 : 3;
    float dpi = 96;
    if (argc > sizeArg) std::sscanf(argv[sizeArg], "%dx%d@%f", &W, &H, &dpi);
    std::string err;
    gl = createOffscreen(W, H, err);
    if (!gl) {
        std::fprintf(stderr, "no offscreen GL: %s\n", err.c_str());
        return 1;
    }
    Engine e(OT_LOOK_DATA_DIR);
    e.log.echo = false;
    e.setScreenSize(W, H);
    e.setDpi(dpi);
    e.random.seed(7);
    if (mode == "phases") return phases(e, argv[2]);
    if (mode == "strip" && argc > 3) return strip(e, std::atof(argv[2]), argv[3]);
    if (mode == "crash") return crash(e, argv[2]);
    if (mode == "curve" && argc > 4) return curve(e, std::atof(argv[2]), std::atoi(argv[3]), argv[4]);
    if (mode == "held") return held(e, argv[2]);
    if (mode == "newday") return newday(e, argv[2]);
    if (mode == "gameover") return gameover(e, argv[2]);
    if (mode == "lanes") return lanes(e, argv[2]);
    if (mode == "demo") return demo(e, argv[2]);
    if (mode == "scene" && argc > 4) return scene(e, argv[2], argv[3], argv[4]);
    std::fprintf(stderr, "bad arguments\n");
    return 2;
}
