// The settings panel over the test drive: where every control is, what each one writes,
// and the language toggles acting as a choice.
#include "DriveFixture.hpp"

#include "options_drive/SettingsPanel.hpp"
#include "track/PistaLines.hpp"

using namespace drive;
using ot::Rect;

namespace {

bool overlaps(const Rect& a, const Rect& b) {
    return std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x) > 0.05f &&
           std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y) > 0.05f;
}

// The controls of the card in drawing order (the scroll bar, when there is one, first).
enum {
    MusicLabel,
    Music,
    SoundLabel,
    Sound,
    CurvesLabel,
    Curves,
    Auto,
    English,
    Portugues,
    InertiaLabel,
    Inertia,
    SteeringLabel,
    Steering,
    Controls
};
const char* const kKinds[Controls] = {"label",  "slider", "label", "slider", "label", "slider", "toggle",
                                      "toggle", "toggle", "label", "slider", "label", "slider"};

// The card's controls of the last pass, by their place in the list.
std::vector<const ot::GuiRecord*> cardControls(ot::Engine& e) {
    std::vector<const ot::GuiRecord*> out;
    for (const ot::GuiRecord& g : e.gui.records())
        if (!(g.kind == "slider" && g.rect.h > g.rect.w) && g.picture.rfind("gui_gear", 0) != 0) out.push_back(&g);
    return out;
}

// A point of a control (GUI pixels from the top left): fx across it, in the middle down.
ot::Vec2 across(const Rect& r, float fx) { return {r.x + r.w * fx, r.y + r.h / 2}; }

}  // namespace

// Each shape and language: the rows in their order, each caption beside its slider or just
// over it and all of one size, each tick box joined to its word and the pair as large as a
// finger, nothing over anything else and everything inside the card.
TEST(SettingsCard, RowsReadLikeASettingsPage) {
    struct Shape {
        int w, h;
        float dpi;
    } shapes[] = {{1280, 720, 96},   {800, 480, 233},   {1024, 768, 132},
                  {2400, 1080, 405}, {1080, 2400, 405}, {2208, 1768, 373}};
    for (const Shape& sh : shapes)
        for (bool english : {true, false}) {
            auto e = ot::test::makeEngine(1, sh.w, sh.h);
            e->setDpi(sh.dpi);
            GameControles::Ingles = english;
            ot::test::load(*e, "TelaOptions");
            ot::test::steps(*e, 3);
            const std::string at = std::to_string(sh.w) + "x" + std::to_string(sh.h) + (english ? " en: " : " pt: ");
            // Scrolled through from top to bottom, every control shows once at least.
            std::vector<bool> seen(Controls, false);
            const ot::GuiRecord* bar = nullptr;
            for (const ot::GuiRecord& g : e->gui.records())
                if (g.kind == "slider" && g.rect.h > g.rect.w) bar = &g;
            // Steps small enough to stop at every row of the shortest card (a 4" phone's).
            const int stepsDown = bar ? 24 : 0;
            ot::test::untilTapsCount(*e);
            float capsPx = -1;
            for (int k = 0; k <= stepsDown; ++k) {
                if (bar) {
                    const Rect r = bar->rect;
                    const auto p = [&](float y) { return ot::Vec2(r.x + r.w / 2, static_cast<float>(sh.h) - y); };
                    e->input.setPointer(p(r.y + 1));
                    e->input.setPointerButton(true);
                    ot::test::step(*e);
                    e->input.setPointer(p(r.y + r.h * static_cast<float>(k) / stepsDown));
                    ot::test::steps(*e, 2);
                    e->input.setPointerButton(false);
                    ot::test::steps(*e, 2);
                    for (const ot::GuiRecord& g : e->gui.records())
                        if (g.kind == "slider" && g.rect.h > g.rect.w) bar = &g;
                }
                const auto recs = e->gui.records();
                std::vector<const ot::GuiRecord*> list;
                for (const ot::GuiRecord& g : recs)
                    if (!(g.kind == "slider" && g.rect.h > g.rect.w) && g.picture.rfind("gui_gear", 0) != 0)
                        list.push_back(&g);
                // Which rows these are: by their pictures and kinds in order.
                for (size_t i = 0; i < list.size(); ++i) {
                    const ot::GuiRecord& g = *list[i];
                    EXPECT_TRUE(g.kind == "label" || g.kind == "slider" || g.kind == "toggle") << at << g.kind;
                    if (g.kind != "label") {
                        EXPECT_GE(std::min(g.hit.w, g.hit.h), e->gui.fingerPx() - 0.01f)
                            << at << g.kind << " " << g.picture << " under a finger";
                    }
                    if (g.kind == "label" || (g.kind == "toggle" && g.picture.rfind("gui_", 0) == 0)) {
                        if (capsPx < 0) capsPx = g.textPx;
                        EXPECT_NEAR(g.textPx, capsPx, 0.6f) << at << g.picture << ": captions of one size";
                    }
                    if (g.kind == "label" && i + 1 < list.size()) {
                        const Rect &c = g.rect, &s = list[i + 1]->rect;
                        const float mid = c.y + c.h / 2;
                        const bool beside = mid > s.y && mid < s.y + s.h && c.x + c.w <= s.x + 0.5f;
                        const bool over = std::abs(c.y + c.h - s.y) < 1 && std::abs(c.x - s.x) < 1;
                        EXPECT_TRUE(beside || over) << at << g.picture << " apart from its slider";
                    }
                    for (size_t j = i + 1; j < list.size(); ++j)
                        EXPECT_FALSE(
                            overlaps(g.hit.w > 0 ? g.hit : g.rect, list[j]->hit.w > 0 ? list[j]->hit : list[j]->rect))
                            << at << g.picture << " over " << list[j]->picture;
                    if (bar) {
                        EXPECT_FALSE(overlaps(g.rect, bar->rect)) << at << g.picture << " under the scroll bar";
                    }
                    const std::string base = g.picture.substr(0, g.picture.rfind('_'));
                    const char* names[] = {"gui_music", "gui_sound", "gui_curves", "gui_inertia", "gui_steering"};
                    const int rows[] = {MusicLabel, SoundLabel, CurvesLabel, InertiaLabel, SteeringLabel};
                    for (int n = 0; n < 5; ++n)
                        if (g.kind == "label" && base == names[n]) seen[static_cast<size_t>(rows[n])] = true;
                    if (g.kind == "toggle" && base == "gui_english") seen[English] = true;
                    if (g.kind == "toggle" && base == "gui_portugues") seen[Portugues] = true;
                    if (g.kind == "toggle" && g.picture.rfind("gui_", 0) != 0) seen[Auto] = true;
                }
            }
            for (int c : {MusicLabel, SoundLabel, CurvesLabel, Auto, English, Portugues, InertiaLabel, SteeringLabel})
                EXPECT_TRUE(seen[static_cast<size_t>(c)]) << at << "row " << c << " never shows";
        }
    GameControles::resetDefaults();
}

TEST_F(Drive, EveryPassDrawsThePanelInOrderWithTheLanguagePictures) {
    step();
    const auto recs = cardControls(*e);
    ASSERT_EQ(recs.size(), static_cast<size_t>(Controls)) << "the whole card shows on a desktop window";
    const char* pictures[Controls] = {"gui_music_en",
                                      "",
                                      "gui_sound_en",
                                      "",
                                      "gui_curves_en",
                                      "",
                                      " Auto Curves",
                                      "gui_english_en",
                                      "gui_portugues_en",
                                      "gui_inertia_en",
                                      "",
                                      "gui_steering_en",
                                      ""};
    for (size_t i = 0; i < recs.size(); ++i) {
        EXPECT_EQ(recs[i]->kind, kKinds[i]) << i;
        if (*pictures[i]) {
            EXPECT_EQ(recs[i]->picture, pictures[i]) << i;
        }
        // Clear of the test drive's touch regions at the bottom (5/16 of the height).
        EXPECT_LE(recs[i]->rect.y + recs[i]->rect.h, 720 - 225 + 0.02f) << i;
    }
    // The tick boxes' words side by side, each joined to its box.
    EXPECT_LT(recs[English]->hit.x + recs[English]->hit.w, recs[Portugues]->hit.x);
    // The readout's gear is labelled, beside the digits and clear of the card.
    const ot::GuiRecord* gear = nullptr;
    for (const ot::GuiRecord& g : e->gui.records())
        if (g.kind == "label" && g.picture == "gui_gear_en") gear = &g;
    ASSERT_NE(gear, nullptr) << "the readout's gear has no caption";
    EXPECT_GT(gear->rect.x, recs[Steering]->rect.x + recs[Steering]->rect.w) << "the gear's caption lies on the card";
    // The sliders show the copies of the settings (and the test car's steering divisor).
    EXPECT_EQ(recs[Music]->value, "0.52");
    EXPECT_EQ(recs[Sound]->value, "0.62");
    EXPECT_EQ(recs[Curves]->value, "0");
    EXPECT_EQ(recs[Inertia]->value, "4.2");
    EXPECT_EQ(recs[Steering]->value, "2.6");
}

TEST(CurveSlider, HalfLevelsRoundToEven) {
    OptPistaLines p;
    struct {
        float in;
        int out;
    } cases[] = {{2.5f, 2}, {-2.5f, -2}, {1.5f, 2}, {-1.5f, -2}, {0.5f, 0}, {2.6f, 3}, {-0.4f, 0}};
    for (auto c : cases) {
        p.setCurveFromSlider(c.in);
        EXPECT_EQ(p.posC, c.out) << c.in;
    }
}

TEST_F(Drive, CurveSliderSetsTheLevelAndTheNextFrameBendsTheRoad) {
    traffic->object().setActive(false);
    step();
    const Rect curves = cardControls(*e)[Curves]->rect;
    click(across(curves, 0.99f).x, across(curves, 0.99f).y);
    EXPECT_EQ(pista->posC, -3);
    step();
    EXPECT_FLOAT_EQ(pista->line[79]->position().x, -TrackCore::kCurvas[79].z);
    click(across(curves, 0.01f).x, across(curves, 0.01f).y);
    EXPECT_EQ(pista->posC, 3);
}

TEST_F(Drive, AutoCurvesToggle) {
    step();
    const ot::Vec2 box = across(cardControls(*e)[Auto]->hit, 0.1f);
    click(box.x, box.y);
    EXPECT_TRUE(pista->selCurvas);
    click(box.x, box.y);
    EXPECT_FALSE(pista->selCurvas);
}

TEST_F(Drive, LanguageTogglesEachSelectTheirLanguage) {
    step();
    const ot::Vec2 en = across(cardControls(*e)[English]->hit, 0.5f),
                   pt = across(cardControls(*e)[Portugues]->hit, 0.5f);
    const float kEnglishX = en.x, kPortuguesX = pt.x, kLanguageY = en.y;
    // English is chosen: clicking it again keeps English.
    click(kEnglishX, kLanguageY);
    EXPECT_TRUE(GameControles::Ingles);
    EXPECT_FALSE(GameControles::Portugues);
    EXPECT_EQ(pista->l, 0);

    click(kPortuguesX, kLanguageY);
    EXPECT_FALSE(GameControles::Ingles);
    EXPECT_TRUE(GameControles::Portugues);
    steps(2);  // the next pass takes the language, the frame after shows it
    EXPECT_EQ(pista->l, 1);
    EXPECT_TRUE(pista->traPort);
    EXPECT_FALSE(pista->traEng);
    EXPECT_EQ(textureOf(pista->fundoTela), "bg_options_pt");
    const auto recs = cardControls(*e);
    EXPECT_EQ(recs[MusicLabel]->picture, "gui_music_pt");
    EXPECT_EQ(recs[English]->picture, "gui_english_pt");
    EXPECT_EQ(recs[English]->value, "false");
    EXPECT_EQ(recs[Portugues]->value, "true");  // the Portuguese toggle ticks while Portuguese is chosen

    // Clicking Portuguese again keeps it; English brings English back.
    click(kPortuguesX, kLanguageY);
    EXPECT_FALSE(GameControles::Ingles);
    click(kEnglishX, kLanguageY);
    EXPECT_TRUE(GameControles::Ingles);
    EXPECT_FALSE(GameControles::Portugues);
    steps(2);
    EXPECT_EQ(textureOf(pista->fundoTela), "bg_options_en");
}

TEST_F(Drive, InertiaSliderChangesThePushNextFrameAndInTheNextRace) {
    traffic->object().setActive(false);
    step();
    const ot::Vec2 right = across(cardControls(*e)[Inertia]->rect, 0.99f);
    click(right.x, right.y);
    EXPECT_FLOAT_EQ(GameControles::inerFator, 1);
    pista->posC = 2;
    pista->Velo = 0.3f;
    step();
    EXPECT_FLOAT_EQ(pista->inerFator, 1);
    EXPECT_FLOAT_EQ(pista->inercia, 0.3f / 1 + 0.006f);

    e->loadSceneNow("PlayCarComum");
    auto* race = ot::test::find<PistaLines>(*e);
    ASSERT_NE(race, nullptr);
    step();
    EXPECT_FLOAT_EQ(race->inerFator, 1);
}

TEST_F(Drive, SteeringAndVolumeSlidersWriteTheSettings) {
    step();
    const ot::Vec2 steering = across(cardControls(*e)[Steering]->rect, 0.99f);
    const ot::Vec2 music = across(cardControls(*e)[Music]->rect, 0.01f);
    click(steering.x, steering.y);
    EXPECT_FLOAT_EQ(GameControles::desFator, 1.5f);
    step();
    EXPECT_FLOAT_EQ(car->desFator, 1.5f);
    click(music.x, music.y);
    EXPECT_FLOAT_EQ(GameControles::musicVol, 0);
    step();
    EXPECT_FLOAT_EQ(pista->musicVol, 0);
    // Untouched sliders write back what they show.
    EXPECT_FLOAT_EQ(GameControles::soundVol, 0.62f);
    EXPECT_FLOAT_EQ(GameControles::inerFator, 4.2f);
}

// A swipe up or down the card scrolls it, and the slider it began on keeps its value; a
// sideways drag on that slider still moves it.
TEST_F(Drive, ASwipeOnTheCardScrollsItAndLeavesTheSliderAlone) {
    open(800, 480);
    e->setDpi(233);
    steps(3);
    ot::test::untilTapsCount(*e);
    const auto first = cardControls(*e);
    ASSERT_GE(first.size(), 2u);
    ASSERT_EQ(first[1]->kind, "slider") << "the card does not begin with a slider";
    const Rect music = first[1]->rect;
    const std::string firstRow = first[0]->picture;  // the records are the last pass's: keep a copy
    const float music0 = GameControles::musicVol;
    const float h = e->screenSize().y;
    const ot::Vec2 at{music.x + music.w * 0.9f, h - (music.y + music.h / 2)};
    e->input.setPointer(at);
    e->input.setPointerButton(true);
    step();
    for (int k = 1; k <= 10; ++k) {
        e->input.setPointer(at + ot::Vec2(0, 14.0f * static_cast<float>(k)));  // up the screen
        step();
    }
    e->input.setPointerButton(false);
    steps(2);
    EXPECT_FLOAT_EQ(GameControles::musicVol, music0) << "the swipe moved the slider it began on";
    const auto now = cardControls(*e);
    ASSERT_FALSE(now.empty());
    EXPECT_NE(now[0]->picture, firstRow) << "the swipe did not scroll the card";
    // Back down, then a sideways drag on the music slider moves it.
    e->input.setPointer({music.x + music.w * 0.5f, h - (music.y + music.h * 0.8f)});
    e->input.setPointerButton(true);
    step();
    for (int k = 1; k <= 12; ++k) {
        e->input.setPointer({music.x + music.w * 0.5f, h - (music.y + music.h * 0.8f) - 14.0f * static_cast<float>(k)});
        step();
    }
    e->input.setPointerButton(false);
    steps(2);
    const auto back = cardControls(*e);
    ASSERT_EQ(back[1]->kind, "slider");
    click(back[1]->rect.x + back[1]->rect.w * 0.02f, back[1]->rect.y + back[1]->rect.h / 2);
    EXPECT_FLOAT_EQ(GameControles::musicVol, 0) << "a tap on the slider's left end does not set it";
}
