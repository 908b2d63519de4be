// The settings panel over the test drive: where every control is, what each one writes,
// and the language toggles acting as a choice.
#include "DriveFixture.hpp"

#include "options_drive/SettingsPanel.hpp"
#include "track/PistaLines.hpp"

using namespace drive;
using ot::Rect;

namespace {

struct Expected {
    const char* kind;
    Rect rect;
    const char* picture;
};

// The worked layout of a 1280 x 720 screen (w = 640, h = 360).
const Expected k720[] = {
    {"label", {640.0f / 12.0f, 204, 240, 50}, "gui_music_en"},
    {"slider", {80, 240, 480, 40}, ""},
    {"label", {640.0f / 12.0f, 264, 240, 50}, "gui_sound_en"},
    {"slider", {80, 300, 480, 40}, ""},
    {"label", {240, 315, 160, 50}, "gui_curves_en"},
    {"slider", {80, 360, 480, 40}, ""},
    {"toggle", {600, 360 - 360.0f / 32.0f, 120, 30}, " Auto Curves"},
    {"toggle", {680, 225, 480, 50}, "gui_english_en"},
    {"toggle", {960, 225, 480, 50}, "gui_portugues_en"},
    {"label", {640.0f / 12.0f, 382.5f, 240, 36}, "gui_inertia_en"},
    {"slider", {80, 420, 480, 40}, ""},
    {"label", {640.0f / 12.0f, 360.0f / 13.0f + 420, 240, 50}, "gui_steering_en"},
    {"slider", {80, 480, 480, 40}, ""},
};

std::string str(const Rect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.w) + "," + std::to_string(r.h);
}

// Panel geometry (1280 x 720): inside the rectangles above. The steering slider as drawn
// stands clear of the touch regions at the bottom, and the inertia slider makes room.
constexpr float kSliderRightEnd = 556, kSliderLeftEnd = 84;
constexpr float kCurveY = 380, kInertiaY = 435, kSteeringY = 475, kMusicY = 260;
constexpr float kEnglishX = 700, kPortuguesX = 1200, kLanguageY = 250;
// Touch pixels of a 1280 x 720 screen: the regions reach up to 5/16 of the height.
constexpr float kTouchTop = 720 - 225;

}  // namespace

TEST(SettingsPanelLayout, WorkedScreenAndOddSizesUseTheWholeHalves) {
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{1281, 720}, std::pair{1281, 721}}) {
        const SettingsPanelLayout L = settingsPanelLayout(w, h);
        const Rect got[] = {L.musicLabel,    L.musicSlider,   L.soundLabel,    L.soundSlider, L.curvesLabel,
                            L.curvesSlider,  L.autoCurves,    L.english,       L.portugues,   L.inertiaLabel,
                            L.inertiaSlider, L.steeringLabel, L.steeringSlider};
        for (size_t i = 0; i < std::size(k720); ++i)
            EXPECT_EQ(got[i], k720[i].rect) << w << "x" << h << " control " << i << ": " << str(got[i]);
    }
    // The two language toggles overlap, and the Portuguese one runs past the right edge.
    const SettingsPanelLayout L = settingsPanelLayout(1280, 720);
    EXPECT_GT(L.english.x + L.english.w, L.portugues.x);
    EXPECT_FLOAT_EQ(L.portugues.x + L.portugues.w, 1440);
}

TEST_F(Drive, EveryPassDrawsThePanelInOrderWithTheLanguagePictures) {
    step();
    const auto& recs = e->gui.records();
    ASSERT_GE(recs.size(), std::size(k720));
    // The language toggles are drawn side by side, each ending before the next thing.
    SettingsPanelLayout L = settingsPanelLayout(1280, 720);
    separateLanguageToggles(L, 1280);
    for (size_t i = 0; i < std::size(k720); ++i) {
        EXPECT_EQ(recs[i].kind, k720[i].kind) << i;
        const Rect &got = recs[i].rect, want = i == 7 ? L.english : i == 8 ? L.portugues : k720[i].rect;
        // The controls keep their places across the screen and their sizes; the sliders and
        // captions stand clear of the touch regions, and the auto-curves toggle is as wide as
        // its words.
        EXPECT_FLOAT_EQ(got.x + got.w / 2, want.x + want.w / 2) << i << ": " << str(got);
        EXPECT_FLOAT_EQ(got.h, want.h) << i << ": " << str(got);
        if (i == 6) EXPECT_GE(got.w, want.w);
        else EXPECT_FLOAT_EQ(got.w, want.w) << i << ": " << str(got);
        if (recs[i].kind == "slider") {
            EXPECT_LE(got.y + got.h, kTouchTop + 0.02f) << i;
        }
        if (*k720[i].picture) {
            EXPECT_EQ(recs[i].picture, k720[i].picture) << i;
        }
    }
    // The sliders show the copies of the settings (and the test car's steering divisor).
    EXPECT_EQ(recs[1].value, "0.52");
    EXPECT_EQ(recs[3].value, "0.62");
    EXPECT_EQ(recs[5].value, "0");
    EXPECT_EQ(recs[10].value, "4.2");
    EXPECT_EQ(recs[12].value, "2.6");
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
    click(kSliderRightEnd, kCurveY);
    EXPECT_EQ(pista->posC, -3);
    step();
    EXPECT_FLOAT_EQ(pista->line[79]->position().x, -TrackCore::kCurvas[79].z);
    click(kSliderLeftEnd, kCurveY);
    EXPECT_EQ(pista->posC, 3);
}

TEST_F(Drive, AutoCurvesToggle) {
    click(650, 364);
    EXPECT_TRUE(pista->selCurvas);
    click(650, 364);
    EXPECT_FALSE(pista->selCurvas);
}

TEST_F(Drive, LanguageTogglesEachSelectTheirLanguage) {
    step();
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
    const auto& recs = e->gui.records();
    EXPECT_EQ(recs[0].picture, "gui_music_pt");
    EXPECT_EQ(recs[7].picture, "gui_english_pt");
    EXPECT_EQ(recs[7].value, "false");
    EXPECT_EQ(recs[8].value, "true");  // the Portuguese toggle ticks while Portuguese is chosen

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
    click(kSliderRightEnd, kInertiaY);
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
    click(kSliderRightEnd, kSteeringY);
    EXPECT_FLOAT_EQ(GameControles::desFator, 1.5f);
    step();
    EXPECT_FLOAT_EQ(car->desFator, 1.5f);
    click(kSliderLeftEnd, kMusicY);
    EXPECT_FLOAT_EQ(GameControles::musicVol, 0);
    step();
    EXPECT_FLOAT_EQ(pista->musicVol, 0);
    // Untouched sliders write back what they show.
    EXPECT_FLOAT_EQ(GameControles::soundVol, 0.62f);
    EXPECT_FLOAT_EQ(GameControles::inerFator, 4.2f);
}
