// The options screen on phone, laptop, tablet and wide-phone shapes: each language toggle is
// chosen on its own tick box and word, and a finger on a touch arrow only drives, whatever
// 3D button or settings control lies over the region.
#include "options_drive/DriveFixture.hpp"

#include "input/TouchRegions.hpp"
#include "platform/Scene.hpp"
#include "screens/TelaOptions.hpp"

#include <map>

using namespace ot;

namespace {

struct Shape {
    int w, h;
};
constexpr Shape kShapes[] = {{800, 480}, {1280, 720}, {1024, 768}, {2400, 1080}};

class Shapes : public drive::Drive, public ::testing::WithParamInterface<Shape> {
protected:
    void SetUp() override {
        open(GetParam().w, GetParam().h);
        touch = test::find<OptTouchButton>(*e);
        ASSERT_NE(touch, nullptr);
        steps(2);
    }
    float W() const { return static_cast<float>(GetParam().w); }
    float H() const { return static_cast<float>(GetParam().h); }
    const GuiRecord& rec(size_t i) const { return e->gui.records().at(i); }
    // A control of the settings card by the start of its picture's name (its kind for a
    // slider, the last one shown); the card scrolls down until it shows.
    const GuiRecord* shown(const std::string& kind, const std::string& picture) {
        ot::test::untilTapsCount(*e);
        for (int k = 0; k <= 12; ++k) {
            const GuiRecord* found = nullptr;
            const GuiRecord* bar = nullptr;
            for (const GuiRecord& g : e->gui.records()) {
                if (g.kind == "slider" && g.rect.h > g.rect.w) bar = &g;
                else if (g.kind == kind && g.picture.rfind(picture, 0) == 0) found = &g;
            }
            if (found || !bar) return found;
            const Rect r = bar->rect;
            e->input.setPointer({r.x + r.w / 2, H() - (r.y + 1)});
            e->input.setPointerButton(true);
            step();
            e->input.setPointer({r.x + r.w / 2, H() - (r.y + r.h * static_cast<float>(k + 1) / 12)});
            steps(2);
            e->input.setPointerButton(false);
            steps(2);
        }
        return nullptr;
    }
    OptTouchButton* touch = nullptr;
};

// Everything the panel and the unit buttons can change.
struct Settings {
    float music, sound, inertia, steering;
    bool english, kmh, autoCurves;
    int curve;
    std::string scene;
    bool operator==(const Settings&) const = default;
};
Settings settingsOf(Engine& e, const OptPistaLines& p) {
    return {GameControles::musicVol,
            GameControles::soundVol,
            GameControles::inerFator,
            GameControles::desFator,
            GameControles::Ingles,
            TelaOptions::Kmh,
            p.selCurvas,
            p.posC,
            e.pendingScene().empty() ? e.scene()->name() : e.pendingScene()};
}

bool lit(const SceneObject* arrow, const Texture* on) {
    return arrow && arrow->renderer && arrow->renderer->material.texture == on;
}

}  // namespace

TEST_P(Shapes, EachLanguageIsChosenOnItsOwnTickBoxAndWord) {
    ASSERT_NE(shown("toggle", "gui_english"), nullptr);
    const GuiRecord english = *shown("toggle", "gui_english");
    const GuiRecord portugues = *shown("toggle", "gui_portugues");
    const Rect en = english.hit, pt = portugues.hit;
    // Apart (side by side, or one under the other), and whole on the screen (drawn and
    // clickable).
    EXPECT_TRUE(en.x + en.w < pt.x || en.y + en.h <= pt.y);
    EXPECT_LE(portugues.rect.x + portugues.rect.w, W());
    EXPECT_LE(pt.x + pt.w, W());
    EXPECT_GT(en.w, 40.0f) << "a word beside the box";
    EXPECT_GT(pt.w, 40.0f);
    // Each place as the other language draws the toggles (their words change with it).
    struct Target {
        const char* what;
        bool onEnglish;
        float fx;  // across the toggle: negative counts from its tick box, in boxes
        bool english;
    };
    const Target targets[] = {
        {"English tick box", true, -0.5f, true},
        {"English word, its last letter", true, 1, true},
        {"Portuguese tick box", false, -0.5f, false},
        {"Portuguese word, middle", false, 0.6f, false},
        {"Portuguese word, its last letter", false, 1, false},
    };
    for (const Target& t : targets) {
        GameControles::Ingles = !t.english;  // start from the other language
        steps(2);
        const GuiRecord* g = shown("toggle", t.onEnglish ? "gui_english" : "gui_portugues");
        ASSERT_NE(g, nullptr);
        const Rect h = g->hit;
        const float box = e->gui.tickBoxSize(g->rect.h);
        const float x = t.fx < 0 ? h.x - t.fx * box : t.fx >= 1 ? h.x + h.w - 3 : h.x + h.w * t.fx;
        click(x, h.y + h.h / 2);
        EXPECT_EQ(GameControles::Ingles, t.english) << t.what << " at " << x << "," << h.y + h.h / 2;
    }
    // Beside the words, in the toggles' old rectangles, nothing is chosen.
    GameControles::Ingles = true;
    steps(2);
    if (pt.x + pt.w + 10 < W()) {
        click(pt.x + pt.w + 6, pt.y + pt.h / 2);
        EXPECT_TRUE(GameControles::Ingles) << "blank space right of the Portuguese word";
    }
}

TEST_P(Shapes, AFingerOnATouchArrowDrivesAndNeverClicksWhatLiesOverIt) {
    // Every 3D button and settings control over each region, with a point where they meet.
    Scene& scene = *e->scene();
    std::map<std::pair<int, std::string>, std::vector<Vec2>> under;
    for (int i = 0; i < touch::RegionCount; ++i) {
        const Vec4 r = touch->posSeta[static_cast<size_t>(i)];
        for (float y = r.y; y <= r.w; y += 5)
            for (float x = r.x; x <= r.z; x += 5) {
                const Vec2 p{x, y};
                std::string thing;
                for (size_t k = 0; k < e->gui.records().size() && thing.empty(); ++k) {
                    const GuiRecord& g = rec(k);
                    const Rect& h = g.hit;
                    const float gy = H() - y;
                    if (g.kind != "label" && x >= h.x && gy >= h.y && x < h.x + h.w && gy < h.y + h.h)
                        thing = "control " + std::to_string(k) + " (" + g.kind + ")";
                }
                Ray ray;
                RayHit hit;
                if (thing.empty() && scene.screenRay(p, e->screenSize(), ray) &&
                    scene.physics.raycast(scene, ray, 60, hit) && hit.object->tag == "Button")
                    thing = "3D button " + hit.object->path();
                if (!thing.empty()) under[{i, thing}].push_back(p);
            }
    }
    // BACK and the settings stand clear of the arrows' regions; should anything come to lie
    // over one, the finger still belongs to the arrow (below).
    for (auto& [key, pts] : under) ADD_FAILURE() << key.second << " lies over region " << key.first;
    const SceneObject* arrows[] = {touch->setaCima, touch->setaBaixo, touch->setaDir, touch->setaDir, touch->setaEsq};
    const Texture* on[] = {touch->setaCimaOn, touch->setaBaixoOn, touch->setaDirOn, touch->setaDirOn, touch->setaEsqOn};
    int id = 10;
    for (auto& [key, pts] : under) {
        const auto [region, thing] = key;
        const Vec2 p = pts[pts.size() / 2];
        const Settings before = settingsOf(*e, *pista);
        e->input.touchEvent(++id, TouchPhase::Began, p);
        step();
        EXPECT_TRUE(lit(arrows[region], on[region])) << "region " << region << " drives under " << thing;
        e->input.touchEvent(id, TouchPhase::Moved, p + Vec2(1, 1));
        steps(3);
        e->input.touchEvent(id, TouchPhase::Ended, p + Vec2(1, 1));
        steps(2);
        EXPECT_EQ(settingsOf(*e, *pista), before)
            << "region " << region << " at " << p.x << "," << p.y << " under " << thing;
        ASSERT_EQ(e->scene()->name(), "TelaOptions") << thing;
    }
}

TEST_P(Shapes, WhateverLiesOverAnArrowAFingerThatBeganThereOnlyDrives) {
    // Every control and 3D button of the screen, each brought under every arrow's region in
    // turn (the region moved over it): the finger drives and clicks nothing.
    Scene& scene = *e->scene();
    std::vector<std::pair<std::string, Vec2>> things;  // a point on each, touch pixels
    for (size_t k = 0; k < e->gui.records().size(); ++k) {
        const GuiRecord& g = rec(k);
        if (g.kind == "label") continue;
        things.push_back({"control " + std::to_string(k) + " (" + g.kind + ")",
                          {g.hit.x + g.hit.w / 2, H() - (g.hit.y + g.hit.h / 2)}});
    }
    std::map<std::string, Vec2> buttons;
    for (float y = 4; y < H(); y += 8)
        for (float x = 4; x < W(); x += 8) {
            Ray ray;
            RayHit hit;
            if (scene.screenRay({x, y}, e->screenSize(), ray) && scene.physics.raycast(scene, ray, 60, hit) &&
                hit.object->tag == "Button" && hit.object->activeInHierarchy() && !buttons.count(hit.object->path()))
                buttons[hit.object->path()] = {x + 8, y + 8};
        }
    ASSERT_EQ(buttons.size(), 3u) << "km/h, mph and back";
    for (auto& [path, p] : buttons) things.push_back({"3D button " + path, p});
    const SceneObject* arrows[] = {touch->setaCima, touch->setaBaixo, touch->setaDir, touch->setaDir, touch->setaEsq};
    const Texture* on[] = {touch->setaCimaOn, touch->setaBaixoOn, touch->setaDirOn, touch->setaDirOn, touch->setaEsqOn};
    const std::vector<Vec4> laidOut = touch->posSeta;
    int id = 100;
    for (const auto& [thing, p] : things)
        for (int region = 0; region < touch::RegionCount; ++region) {
            touch->posSeta = laidOut;
            for (size_t i = 0; i < laidOut.size(); ++i) touch->posSeta[i] = {-10, -10, -5, -5};
            touch->posSeta[static_cast<size_t>(region)] = {p.x - 6, p.y - 6, p.x + 6, p.y + 6};
            step();  // the region is claimed where it now lies
            const Settings before = settingsOf(*e, *pista);
            e->input.touchEvent(++id, TouchPhase::Began, p);
            step();
            EXPECT_TRUE(lit(arrows[region], on[region])) << "region " << region << " drives over " << thing;
            e->input.touchEvent(id, TouchPhase::Moved, p + Vec2(1, 1));
            steps(3);
            e->input.touchEvent(id, TouchPhase::Ended, p + Vec2(1, 1));
            steps(2);
            EXPECT_EQ(settingsOf(*e, *pista), before) << "region " << region << " over " << thing;
            ASSERT_EQ(e->scene()->name(), "TelaOptions") << thing;
        }
    touch->posSeta = laidOut;
}

TEST_P(Shapes, AFingerThatBeganOnAControlNeverDrivesWhenItSlidesOntoAnArrow) {
    ASSERT_NE(shown("label", "gui_steering"), nullptr);
    const GuiRecord* last = nullptr;
    for (const GuiRecord& g : e->gui.records())
        if (g.kind == "slider" && g.rect.w > g.rect.h) last = &g;
    ASSERT_NE(last, nullptr);
    const GuiRecord s = *last;  // the steering slider, the lowest of the card
    const Vec4 left = touch->posSeta[touch::Left];
    // On the slider, above the regions; then down into the left-steering region.
    const Vec2 from{s.hit.x + s.hit.w * 0.5f, H() - (s.hit.y + 2)};
    ASSERT_FALSE(touch::contains(left, from) || touch::contains(touch->posSeta[touch::RightInner], from));
    const Vec2 to{(left.x + left.z) / 2, (left.y + left.w) / 2};
    e->input.touchEvent(1, TouchPhase::Began, from);
    step();
    e->input.touchEvent(1, TouchPhase::Moved, to);
    steps(3);
    EXPECT_FALSE(lit(touch->setaEsq, touch->setaEsqOn)) << "the slider's finger does not steer";
    e->input.touchEvent(1, TouchPhase::Ended, to);
    step();
}

INSTANTIATE_TEST_SUITE_P(FourScreens, Shapes, ::testing::ValuesIn(kShapes), [](const auto& info) {
    return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
});
