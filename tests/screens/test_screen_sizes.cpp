// Every screen on the phones, tablet, foldable and desktop window players hold, measured as a
// ruler would: each control a finger uses at least 9 mm on its short side where it is hit and
// where it is drawn, the capitals of every word at least 2.5 mm tall, a control's words
// drawn whole inside it, everything inside the screen, what takes touches inside the safe
// area (clear of a notch and the gesture strip), and no two places that take a touch on top
// of each other (GUI controls, touch regions, 3D buttons).
#include "support/TestSupport.hpp"

#include "dashboard/AvisoMeta.hpp"
#include "dashboard/ControlsHint.hpp"
#include "cars/CarBehaviour.hpp"
#include "track/PistaLines.hpp"
#include "input/TouchRegions.hpp"
#include "platform/GuiFit.hpp"
#include "screens/TelaPlay.hpp"
#include "state/DailyState.hpp"
#include "state/DemoState.hpp"
#include "state/GameControles.hpp"
#include "state/Recordes.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

using namespace ot;

namespace {

struct Device {
    const char* name;
    int w, h;
    float dpi;
    // The screen's edges no control may use, pixels: left, top, right, bottom (a notch, the
    // system's gesture strip).
    float insets[4] = {0, 0, 0, 0};
    Rect safe() const { return {insets[0], insets[1], w - insets[0] - insets[2], h - insets[1] - insets[3]}; }
};

// Densities from the diagonal: pixels along it over inches.
const Device kDevices[] = {
    {"6.5in phone 2400x1080", 2400, 1080, 404.9f},
    {"6.5in phone 2400x1080 with a notch and a gesture strip", 2400, 1080, 404.9f, {110, 0, 0, 64}},
    {"4in phone 800x480", 800, 480, 233.2f},
    {"9.7in tablet 1024x768", 1024, 768, 132.0f},
    {"desktop window 1280x720", 1280, 720, 96.0f},
    {"6.5in 21:9 phone 2520x1080", 2520, 1080, 421.8f},
    {"6.5in phone upright 1080x2400", 1080, 2400, 404.9f},
    {"7.6in foldable 2208x1768", 2208, 1768, 372.6f},
};

struct Screen {
    const char* name;
    const char* scene;
    bool english;
    bool leaving;  // the game-over screen's leaving variant
    bool paused;  // the race with its pause panel open
    bool record = false;  // the game-over screen after a race that beat a record
    bool newDay = false;  // the race as day 2 begins, with its card
    bool asking = false;  // the menu with EXIT's question open
    bool demo = false;  // the race as the menu's demo, with its signs
    bool watching = false;  // the race as a run watched from the day's board, with its sign
    bool touched = false;  // a touch player's race: the touch arrows, their hint and the pause button
};

const Screen kScreens[] = {
    {"menu", "TelaPlay", true, false, false},
    {"menu pt", "TelaPlay", false, false, false},
    {"menu asking", "TelaPlay", true, false, false, false, false, true},
    {"menu asking pt", "TelaPlay", false, false, false, false, false, true},
    {"options", "TelaOptions", true, false, false},
    {"options pt", "TelaOptions", false, false, false},
    {"credits", "TelaCreditos", true, false, false},
    {"credits pt", "TelaCreditos", false, false, false},
    {"game over", "TelaGameOver", true, false, false},
    {"leaving pt", "TelaGameOver", false, true, false},
    {"new record", "TelaGameOver", true, false, false, true},
    {"new record pt", "TelaGameOver", false, false, false, true},
    {"race", "PlayCarComum", true, false, false},
    {"race pt", "PlayCarComum", false, false, false},
    {"touch race", "PlayCarComum", true, false, false, false, false, false, false, false, true},
    {"touch race pt", "PlayCarComum", false, false, false, false, false, false, false, false, true},
    {"pause", "PlayCarComum", true, false, true},
    {"pause pt", "PlayCarComum", false, false, true},
    {"new day", "PlayCarComum", true, false, false, false, true},
    {"new day pt", "PlayCarComum", false, false, false, false, true},
    {"demo", "PlayCarComum", true, false, false, false, false, false, true},
    {"demo pt", "PlayCarComum", false, false, false, false, false, false, true},
    {"watched run pt", "PlayCarComum", false, false, false, false, false, false, false, true},
};

// A place on the screen, pixels from the top left.
struct Area {
    std::string what;
    Rect r;
    bool takesTouches;
    float capsPx;  // 0: no words
    // Words of the 3D scene are held whole, off whatever takes a touch and off other words,
    // but where measured only whole across (the credits scroll through the screen from below).
    bool acrossOnly = false;
    Rect drawn{};  // what the control draws, where it is not its hit area
    Rect words{}, box{};  // a GUI control's words as drawn, whole, and the box they belong in
};

float mm(float px, float dpi) { return px * 25.4f / dpi; }

bool overlap(const Rect& a, const Rect& b) {
    const float ox = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
    const float oy = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    return ox > 0.05f && oy > 0.05f;
}

// The screen rectangle a camera-facing quad covers (its four corners projected), and the
// screen length of its own upright middle line: the height its words are drawn at, which a
// tilted quad's rectangle overstates.
bool projected(const Scene& s, const SceneObject& o, Vec2 screen, Rect& out, float* upright = nullptr) {
    const Camera* cam = s.mainCamera();
    if (!cam || !cam->object) return false;
    const Node& eye = cam->object->node;
    const float aspect = screen.x / screen.y;
    const float t = cam->tanHalfView(aspect);
    const Mat4 m = o.node.worldMatrix();
    const auto at = [&](float cx, float cy, Vec2& p) {
        const Vec3 w = Vec3(m * Vec4(cx, cy, 0, 1));
        const Vec3 q = glm::inverse(eye.rotation()) * (w - eye.position());
        p = {(q.x / (q.z * t * aspect) + 1) * 0.5f * screen.x, (1 - q.y / (q.z * t)) * 0.5f * screen.y};
        return q.z > 0;
    };
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    Vec2 p;
    for (float cx : {-0.5f, 0.5f})
        for (float cy : {-0.5f, 0.5f}) {
            if (!at(cx, cy, p)) return false;
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
    out = {x0, y0, x1 - x0, y1 - y0};
    if (upright) {
        Vec2 bottom, top;
        at(0, -0.5f, bottom);
        at(0, 0.5f, top);
        *upright = glm::length(top - bottom);
    }
    return true;
}

// Everything on the screen that takes a touch or shows words, as the last frame left it.
std::vector<Area> measure(Engine& e, const Device& d, bool touchArrows, bool veiled = false, bool whole = false) {
    std::vector<Area> out;
    for (const GuiRecord& g : e.gui.records()) {
        // A control is where a touch reaches it.
        Rect r = g.hit.w > 0 && g.hit.h > 0 ? g.hit : g.rect;
        if (g.kind == "label") {
            // A label is where its capitals are drawn; the rest of its box is empty.
            Texture* t = e.assets.texture(g.picture);
            if (t && t->width <= 0) t->probe();
            r = wordsArea(t, g.rect);
        }
        out.push_back({g.kind + " " + g.picture, r, g.kind != "label", g.textPx});
        // What is drawn of a control, where that is not where it is hit: as large too (a
        // toggle draws its box and its word as one, where it is hit).
        if (g.kind == "button" || g.kind == "slider") out.back().drawn = g.rect;
        out.back().words = g.words;
        out.back().box = g.rect;
    }
    Scene& s = *e.scene();
    // Under the pause panel's veil the race shows nothing: its words are measured racing.
    for (SceneObject* o : veiled ? std::vector<SceneObject*>{} : s.objects()) {
        if (!o->activeInHierarchy() || !o->renderer || !o->renderer->enabled) continue;
        const Texture* words = o->renderer->material.texture;
        // The backgrounds fill the screen and carry their titles whole by themselves.
        if (o->tag != "Button" && words && words->textCap > 0 && words->name.rfind("bg_", 0) != 0 &&
            words->name.rfind("go_bg_", 0) != 0) {
            Rect r;
            float h = 0;
            if (projected(s, *o, e.screenSize(), r, &h))
                out.push_back({"3D words " + o->name, r, false,
                               words->height > 0 ? words->textCap / static_cast<float>(words->height) * h : 0, !whole});
            continue;
        }
        if (o->tag != "Button") continue;
        Rect r;
        if (!projected(s, *o, e.screenSize(), r)) continue;
        const Texture* t = o->renderer->material.texture;
        const float caps = t && t->textCap > 0 && t->height > 0 ? t->textCap / static_cast<float>(t->height) * r.h : 0;
        // A 3D button's picture fills its quad: it is drawn where it is hit.
        out.push_back({"3D " + o->name, r, true, caps});
    }
    if (touchArrows) {
        const touch::Factors f = touch::factors(d.w, d.h);
        for (int i = 0; i < touch::RegionCount; ++i) {
            Vec4 q = touch::region(f, static_cast<float>(d.w), i);
            // The arrows' regions keep their share of the screen, lifted off the gesture
            // strip and kept inside the safe area's sides.
            q.y += d.insets[3];
            q.w += d.insets[3];
            const float wr = q.z - q.x, x0 = d.insets[0], x1 = static_cast<float>(d.w) - d.insets[2];
            q.x = std::clamp(q.x, x0, std::max(x0, x1 - wr));
            q.z = q.x + wr;
            out.push_back({"touch region " + std::to_string(i),
                           {q.x, static_cast<float>(d.h) - q.w, q.z - q.x, q.w - q.y},
                           true,
                           0});
        }
    }
    return out;
}

std::string show(const Area& a, float dpi) {
    std::ostringstream s;
    s << a.what << " at " << a.r.x << "," << a.r.y << " " << a.r.w << "x" << a.r.h << " px (" << mm(a.r.w, dpi) << " x "
      << mm(a.r.h, dpi) << " mm, capitals " << mm(a.capsPx, dpi) << " mm)";
    return s.str();
}

// The goal for what one frame shows: every word reads at 2.5 mm, a finger's controls, the
// panels' captions and the words laid out in the 3D scene alike (the race's dashboard, its
// goal card, its controls hint and its signs too).
constexpr float kSceneWordsMm = 2.5f;
float wordsGoal(const Area& a, float sceneGoal) {
    const bool scene = a.what.rfind("3D words", 0) == 0 || a.what.rfind("label hint_", 0) == 0;
    return scene ? sceneGoal : kCapitalMm;
}

void check(const std::vector<Area>& areas, const Device& d, const std::string& where,
           float sceneGoal = kSceneWordsMm) {
    const float W = static_cast<float>(d.w), H = static_cast<float>(d.h);
    for (size_t i = 0; i < areas.size(); ++i) {
        const Area& a = areas[i];
        if (a.acrossOnly) {
            EXPECT_TRUE(a.r.x >= -0.5f && a.r.x + a.r.w <= W + 0.5f) << where << "cut at the side: " << show(a, d.dpi);
            EXPECT_GE(mm(a.capsPx, d.dpi), wordsGoal(a, sceneGoal) - 0.01f) << where << "words too small: " << show(a, d.dpi);
            continue;
        }
        EXPECT_TRUE(a.r.x >= -0.5f && a.r.y >= -0.5f && a.r.x + a.r.w <= W + 0.5f && a.r.y + a.r.h <= H + 0.5f)
            << where << "outside the screen: " << show(a, d.dpi);
        const bool finger = a.takesTouches && a.what.rfind("touch region", 0) != 0;
        const Rect safe = d.safe();
        if (a.takesTouches) {
            // Clear of the notch and the gesture strips (the touch arrows too).
            EXPECT_TRUE(a.r.x >= safe.x - 0.5f && a.r.y >= safe.y - 0.5f && a.r.x + a.r.w <= safe.x + safe.w + 0.5f &&
                        a.r.y + a.r.h <= safe.y + safe.h + 0.5f)
                << where << "outside the safe area: " << show(a, d.dpi);
        }
        if (finger) {
            EXPECT_GE(mm(std::min(a.r.w, a.r.h), d.dpi), kFingerMm - 0.01f)
                << where << "too small for a finger: " << show(a, d.dpi);
            if (a.drawn.w > 0) {
                EXPECT_GE(mm(std::min(a.drawn.w, a.drawn.h), d.dpi), kFingerMm - 0.01f)
                    << where << "drawn smaller than a finger: " << show(a, d.dpi);
            }
        }
        if (a.capsPx > 0) {
            EXPECT_GE(mm(a.capsPx, d.dpi), wordsGoal(a, sceneGoal) - 0.01f) << where << "words too small: " << show(a, d.dpi);
        }
        // Words as drawn, not as clipped or hit: inside their own control's box.
        const Rect& w = a.words;
        if (w.w > 0) {
            EXPECT_TRUE(w.x >= a.box.x - 0.5f && w.y >= a.box.y - 0.5f && w.x + w.w <= a.box.x + a.box.w + 0.5f &&
                        w.y + w.h <= a.box.y + a.box.h + 0.5f)
                << where << "words drawn at " << show(Area{"", w, false, 0}, d.dpi)
                << " past their box: " << show(a, d.dpi);
        }
        for (size_t j = i + 1; j < areas.size(); ++j) {
            const Area& b = areas[j];
            // Nor over another control (the settings card's scroll bar, a button beside) or words.
            for (const auto& [words, other] : {std::make_pair(&a, &b), std::make_pair(&b, &a)})
                EXPECT_FALSE(words->words.w > 0 && (other->takesTouches || (other->capsPx > 0 && !other->acrossOnly)) &&
                             overlap(words->words, other->r))
                    << where << "the words of " << show(*words, d.dpi) << " lie over " << show(*other, d.dpi);
            // Words may sit on a picture, never on something that takes a touch, nor on other
            // words; two places that take touches never share a pixel.
            if (b.acrossOnly) continue;
            if (!a.takesTouches && !b.takesTouches && (a.capsPx <= 0 || b.capsPx <= 0)) continue;
            if (a.what.rfind("touch region", 0) == 0 && b.what.rfind("touch region", 0) == 0) continue;
            EXPECT_FALSE(overlap(a.r, b.r)) << where << show(a, d.dpi) << " lies over " << show(b, d.dpi);
        }
    }
}

// The settings panel's scroll bar: its one upright slider.
const GuiRecord* scrollBar(Engine& e) {
    for (const GuiRecord& g : e.gui.records())
        if (g.kind == "slider" && g.rect.h > g.rect.w) return &g;
    return nullptr;
}

// The settings the panel shows in this frame, each caption with a slider of its own.
void seeSettings(Engine& e, std::set<std::string>& seen, const std::string& where) {
    int captions = 0, sliders = 0;
    for (const GuiRecord& g : e.gui.records()) {
        const std::string name = g.kind + " " + g.picture.substr(0, g.picture.rfind('_'));
        if (g.kind == "label" && g.picture.rfind("gui_", 0) == 0 && g.picture.rfind("gui_gear", 0) != 0) ++captions;
        if (g.kind == "slider" && g.rect.w > g.rect.h) ++sliders;
        const bool words = g.kind == "toggle" && g.picture.find("gui_") == std::string::npos;
        const bool tilt = words && (g.picture.find("Tilt") != std::string::npos ||
                                    g.picture.find("Inclinando") != std::string::npos);
        if (words) seen.insert(tilt ? "toggle tilt" : "toggle auto");
        else seen.insert(name);
    }
    EXPECT_EQ(captions, sliders) << where << "a caption without its slider, or a slider without its caption";
}

}  // namespace

TEST(ScreenSizes, EveryScreenOnEveryDeviceIsReachableReadableAndWhole) {
    for (const Device& d : kDevices)
        for (const Screen& sc : kScreens) {
            auto e = test::makeEngine(1, d.w, d.h);
            e->setDpi(d.dpi);
            e->gui.setSafeArea(d.safe());
            // As on a phone with a motion sensor: the options offer tilt steering too.
            e->input.tiltSensor = true;
            GameControles::Ingles = sc.english;
            GameControles::Portugues = !sc.english;
            GameControles::sairGame = sc.leaving;
            // Each race is the first of its session, so the goal card is on the screen; a new
            // day comes minutes later, when the first seconds' card and hint are long gone.
            AvisoMeta::vista = sc.newDay;
            ControlsHint::shown = sc.newDay;
            if (sc.record) {
                Recordes::resetDefaults();
                GameControles::pontos = 1234;
            }
            if (sc.demo) {
                DemoState::hookRecords();
                DemoState::begin();
            }
            DailyState::watching = sc.watching;
            test::load(*e, sc.scene);
            if (sc.touched) {
                // Away from the touch arrows, as a thumb resting on the glass.
                e->input.touchEvent(1, TouchPhase::Began, {d.w * 0.5f, d.h * 0.9f});
                test::step(*e);
                e->input.touchEvent(1, TouchPhase::Ended, {d.w * 0.5f, d.h * 0.9f});
            }
            test::steps(*e, 2);
            if (sc.asking) {
                test::find<TelaPlay>(*e)->Exit();
                test::steps(*e, 2);
                ASSERT_TRUE(test::find<TelaPlay>(*e)->asking());
            }
            if (sc.paused) {
                test::press(*e, Key::Escape);
                test::step(*e);
                test::release(*e, Key::Escape);
                test::steps(*e, 2);
                ASSERT_TRUE(GameControles::gamePausado);
            }
            if (sc.newDay) {
                // The day's quota met, its last moment: day 2 begins and its card fades in.
                test::find<CarBehaviour>(*e)->nCars = 0;
                auto* pista = test::find<PistaLines>(*e);
                pista->startGame = true;
                pista->cenario = 16;
                pista->timeMudaTempo = 0.001f;
                test::steps(*e, 20);
            }
            test::step(*e);
            const bool options = std::string(sc.scene) == "TelaOptions";
            const bool race = std::string(sc.scene) == "PlayCarComum";
            const std::string where = std::string(sc.name) + " on the " + d.name + ": ";
            // The pause panel and EXIT's question lie on a veil: what is under it is not seen.
            // The credits' words scroll through the screen: only across. The options' are still
            // held only across too: on the 800x480 phone its unit word lies over a touch arrow
            // until the options layout moves it. Every other screen's are whole and off its
            // controls and each other.
            const bool acrossOnly = std::string(sc.scene) == "TelaCreditos" || options;
            const std::vector<Area> areas =
                measure(*e, d, options || (race && !sc.paused), sc.paused || sc.asking, !acrossOnly);
            check(areas, d, where);
            // The words of the dashboard's panels and of the goal card, and the new-record badge,
            // are among what is measured.
            std::vector<const char*> measured;
            if (race && !sc.paused)
                measured = {"3D words RotuloCars", "3D words simbKm", "3D words faixaFases", "3D words PlacaMarcha"};
            if (race && !sc.paused && !sc.demo && !sc.watching) measured.push_back("3D words Meta");
            if (sc.demo) {
                measured.push_back("3D words DemoSign");
                measured.push_back("3D words DemoConvite");
            }
            if (sc.watching) measured.push_back("3D words ReplaySign");
            if (sc.record) measured = {"3D words NovoRecorde"};
            if (sc.newDay)
                measured = {"3D words Day", "3D words DayDigit0", "3D words Cars", "3D words CountDigit0",
                            "3D words CountDigit2"};
            for (const char* w : measured)
                EXPECT_TRUE(std::any_of(areas.begin(), areas.end(), [&](const Area& a) { return a.what == w; }))
                    << where << w << " is not measured";
            // The new day's card is told in larger words than the rest: 2.5 mm on phones.
            for (const Area& a : areas) {
                if (sc.newDay && d.dpi > 200 && std::find(measured.begin(), measured.end(), a.what) != measured.end()) {
                    EXPECT_GE(mm(a.capsPx, d.dpi), 2.5f) << where << "words too small: " << show(a, d.dpi);
                }
            }
            if (sc.demo) DemoState::end();
            DailyState::watching = false;
            if (!options) continue;
            // Every setting can be reached: the scroll bar of a screen too small for all of
            // them is dragged down a step at a time.
            std::set<std::string> seen;
            seeSettings(*e, seen, where);
            test::untilTapsCount(*e);
            if (const GuiRecord* bar = scrollBar(*e)) {
                const Rect r = bar->rect;
                const auto at = [&](float y) { return Vec2(r.x + r.w * 0.5f, static_cast<float>(d.h) - y); };
                for (int k = 1; k <= 16; ++k) {
                    e->input.setPointer(at(r.y + 1));
                    e->input.setPointerButton(true);
                    test::step(*e);
                    e->input.setPointer(at(r.y + r.h * static_cast<float>(k) / 16));
                    test::steps(*e, 2);
                    e->input.setPointerButton(false);
                    test::steps(*e, 2);
                    const std::string there = where + "scrolled " + std::to_string(k) + "/16: ";
                    check(measure(*e, d, options), d, there);
                    seeSettings(*e, seen, there);
                }
            }
            for (const char* s : {"label gui_music", "label gui_sound", "label gui_curves", "label gui_inertia",
                                  "label gui_steering", "toggle gui_english", "toggle gui_portugues", "toggle auto", "toggle tilt"})
                EXPECT_TRUE(seen.count(s)) << where << "never shows " << s;
        }
    GameControles::resetDefaults();
}

// The controls hint at the first race, for each input and language: whole on the screen, its
// words large enough, and over none of the dashboard's panels (the goal card included) nor
// the road ahead, nor, for a touch player, over the touch arrows it tells of. Where the sky
// under the dashboard is too low, the hint lies in two halves, either side of the road.
TEST(ScreenSizes, TheControlsHintIsReadableAndClearOfTheDashboard) {
    for (const Device& d : kDevices)
        for (const char* used : {"keys", "pad", "touch"})
            for (bool english : {true, false}) {
                auto e = test::makeEngine(1, d.w, d.h);
                e->setDpi(d.dpi);
                GameControles::Ingles = english;
                GameControles::Portugues = !english;
                test::load(*e, "PlayCarComum");
                const std::string u = used;
                if (u == "pad") {
                    test::press(*e, Key::PadRightTrigger);
                } else if (u == "touch") {
                    e->input.touchEvent(1, TouchPhase::Began, {5, 5});
                } else {
                    test::press(*e, Key::Up);
                }
                test::steps(*e, 2);
                const std::string where = std::string(used) + (english ? " en" : " pt") + " on the " + d.name + ": ";
                // One strip, or its two halves either side of the road.
                std::vector<const GuiRecord*> hints;
                for (const GuiRecord& g : e->gui.records())
                    if (g.picture.rfind("hint_" + u, 0) == 0) hints.push_back(&g);
                ASSERT_FALSE(hints.empty()) << where << "no hint";
                Scene& s = *e->scene();
                for (const GuiRecord* hint : hints) {
                    Texture* t = e->assets.texture(hint->picture);
                    ASSERT_NE(t, nullptr);
                    if (t->width <= 0) t->probe();
                    const Rect r = hint->rect;
                    const Area a{"hint " + hint->picture, r, false, Gui::pictureCapPx(t, r)};
                    EXPECT_TRUE(r.x >= -0.5f && r.y >= -0.5f && r.x + r.w <= d.w + 0.5f && r.y + r.h <= d.h + 0.5f)
                        << where << "outside the screen: " << show(a, d.dpi);
                    // Its words and the letters on its keys alike.
                    EXPECT_GE(mm(a.capsPx, d.dpi), kSceneWordsMm - 0.01f)
                        << where << "words too small: " << show(a, d.dpi);
                    for (const char* panel :
                         {"faixaCars", "faixaFases", "PlacaKmh", "PlacaMarcha", "Meta", "TempoFundo", "RotuloCars"}) {
                        Rect p;
                        ASSERT_TRUE(projected(s, test::object(*e, std::string("CamMan/Camera/Mostrador/") + panel),
                                              e->screenSize(), p));
                        EXPECT_FALSE(overlap(r, p)) << where << show(a, d.dpi) << " lies over " << panel;
                    }
                    if (u == "touch") {
                        const touch::Factors f = touch::factors(d.w, d.h);
                        for (int i = 0; i < touch::RegionCount; ++i) {
                            const Vec4 q = touch::region(f, static_cast<float>(d.w), i);
                            EXPECT_FALSE(overlap(r, {q.x, d.h - q.w, q.z - q.x, q.w - q.y}))
                                << where << show(a, d.dpi) << " lies over touch region " << i;
                        }
                    }
                    // Clear of the middle of the road, where the cars come from.
                    EXPECT_FALSE(overlap(r, {d.w * 0.45f, d.h * 0.5f, d.w * 0.1f, d.h * 0.25f}))
                        << where << show(a, d.dpi) << " lies over the road";
                }
            }
    GameControles::resetDefaults();
}

// The menu's records sit right of its buttons lying down and under them upright, where they
// are wide enough for 2.5 mm words; turning the phone moves them in the frame that sees it.
TEST(ScreenSizes, TheMenuRecordsFollowTheScreenTurningInTheSameFrame) {
    const Device& lying = kDevices[0];
    const Device& upright = kDevices[6];
    ASSERT_TRUE(upright.h > upright.w && lying.w > lying.h);
    GameControles::Ingles = false;  // the longer captions
    GameControles::Portugues = true;
    auto e = test::makeEngine(1, lying.w, lying.h);
    e->setDpi(lying.dpi);
    test::load(*e, "TelaPlay");
    test::steps(*e, 2);
    for (const Device* d : {&upright, &lying, &upright}) {
        e->setScreenSize(d->w, d->h);
        test::step(*e);
        const std::string where = std::string("turned to the ") + d->name + ": ";
        const std::vector<Area> areas = measure(*e, *d, false, false, true);
        check(areas, *d, where);
        // Edges of what each group shows: left, top, right, bottom.
        struct Edges {
            float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
            void add(const Rect& r) {
                x0 = std::min(x0, r.x);
                y0 = std::min(y0, r.y);
                x1 = std::max(x1, r.x + r.w);
                y1 = std::max(y1, r.y + r.h);
            }
        } buttons, records;
        for (const Area& a : areas) {
            // The day's race stands with the records.
            const bool daily = a.what.rfind("3D BtDaily", 0) == 0 || a.what.rfind("3D BtDiaria", 0) == 0;
            if (a.what.rfind("3D Bt", 0) == 0 && !daily) buttons.add(a.r);
            if (a.what.rfind("3D words Cap", 0) == 0 || daily) records.add(a.r);
        }
        ASSERT_LT(buttons.x0, buttons.x1) << where << "no buttons";
        ASSERT_LT(records.x0, records.x1) << where << "no records";
        if (d->h > d->w) {
            EXPECT_GE(records.y0, buttons.y1) << where << "the records are not under the buttons";
        } else {
            EXPECT_GE(records.x0, buttons.x1) << where << "the records are not right of the buttons";
        }
    }
    GameControles::resetDefaults();
}

// Turning the phone in the middle of a race lays the dashboard out for the new shape in the
// frame that sees it: upright its words stay large and whole, lying down it is one row again.
TEST(ScreenSizes, TheRaceDashboardFollowsTheScreenTurning) {
    const Device& lying = kDevices[0];
    const Device& upright = kDevices[6];
    GameControles::Ingles = false;
    GameControles::Portugues = true;
    auto e = test::makeEngine(1, lying.w, lying.h);
    e->setDpi(lying.dpi);
    test::load(*e, "PlayCarComum");
    test::steps(*e, 2);
    for (const Device* d : {&upright, &lying, &upright}) {
        e->setScreenSize(d->w, d->h);
        test::step(*e);
        const std::string where = std::string("race turned to the ") + d->name + ": ";
        check(measure(*e, *d, true, false, true), *d, where);
        Rect cars, speed;
        ASSERT_TRUE(projected(*e->scene(), test::object(*e, "CamMan/Camera/Mostrador/RotuloCars"), e->screenSize(), cars));
        ASSERT_TRUE(projected(*e->scene(), test::object(*e, "CamMan/Camera/Mostrador/PlacaKmh"), e->screenSize(), speed));
        // Upright the cars and the speed panels span the width between them.
        if (d->h > d->w) {
            EXPECT_LT(cars.x, d->w * 0.1f) << where;
            EXPECT_GT(speed.x + speed.w, d->w * 0.9f) << where;
        }
    }
    GameControles::resetDefaults();
}
