#include "dashboard/HudFixture.hpp"

#include "input/TouchRegions.hpp"
#include "screens/TelaOptions.hpp"

#include <cstdio>

using hud::Race;

namespace {

struct Panel : Race {
    int w, h;
    Panel(int w_ = 1280, int h_ = 720) : Race(w_, h_), w(w_), h(h_) {}

    void escape() {
        ot::test::press(*e, ot::Key::Escape);
        step();
        ot::test::release(*e, ot::Key::Escape);
        step();  // released in this frame: paused, and this pass already draws the panel
    }
    const std::vector<ot::GuiRecord>& records() const { return e->gui.records(); }
    const ot::GuiRecord& rec(size_t i) const { return records().at(i); }
    // The pointer counts from the bottom left, the panel from the top left.
    ot::Vec2 centre(const ot::Rect& r) const { return {r.x + r.w / 2, static_cast<float>(h) - (r.y + r.h / 2)}; }
    void click(const ot::Rect& r) {
        e->input.setPointer(centre(r));
        step();
        e->input.setPointerButton(true);
        step();
        e->input.setPointerButton(false);
        step();  // a button answers on the release
    }
    // Grabs a slider and pulls it far past one end.
    void drag(const ot::Rect& r, float dx) {
        e->input.setPointer(centre(r));
        step();
        e->input.setPointerButton(true);
        step();
        e->input.setPointer(centre(r) + ot::Vec2(dx, 0));
        step();
        step();
        e->input.setPointerButton(false);
        step();
    }
};

// Indices of the panel's controls in drawing order.
enum {
    Title,
    KmhMark,
    MphMark,
    KmhButton,
    MphButton,
    MusicLabel,
    MusicSlider,
    SoundLabel,
    SoundSlider,
    InertiaLabel,
    InertiaSlider,
    SteeringLabel,
    SteeringSlider,
    Resume,
    MainMenu,
    Controls
};

}  // namespace

TEST(PausePanel, EscapePausesUnderTheOverlayWithTheTrackSilentAndTimeStopped) {
    Panel p;
    p.step();
    EXPECT_TRUE(p.records().empty()) << "no panel while racing";
    EXPECT_FALSE(ot::test::object(*p.e, "CamMan/Camera/Pause/HUDPause").activeSelf());
    p.escape();
    EXPECT_TRUE(GameControles::gamePausado);
    EXPECT_EQ(p.records().size(), static_cast<size_t>(Controls));
    EXPECT_TRUE(ot::test::object(*p.e, "CamMan/Camera/Pause/HUDPause").activeSelf());
    EXPECT_EQ(p.e->time.timeScale(), 0.0f);
    EXPECT_EQ(p.e->time.deltaTime(), 0.0f);
    EXPECT_TRUE(p.pista->object().audio->mute);
    EXPECT_TRUE(p.e->cursorWanted());
    // The copies follow the globals every frame.
    GameControles::soundVol = 0.3f;
    p.step();
    EXPECT_FLOAT_EQ(p.pause->soundVol, 0.3f);
}

TEST(PausePanel, RectanglesOnAWideScreenAndAnOddWidth) {
    const float x0 = 640.0f / 12.0f;
    struct Want {
        const char* kind;
        ot::Rect r;
        const char* picture;
    } want[Controls] = {
        {"label", {480, 45, 560, 80}, "gui_paused_en"},
        {"label", {720, 270, 64, 58.5f}, "mark_on"},
        {"label", {720, 360, 64, 58.5f}, "mark_off"},
        {"button", {800, 270, 200, 67.5f}, "gui_kmh"},
        {"button", {800, 360, 200, 67.5f}, "gui_mph"},
        {"label", {x0, 204, 240, 50}, "gui_music_en"},
        {"slider", {80, 240, 480, 50}, ""},
        {"label", {x0, 264, 240, 50}, "gui_sound_en"},
        {"slider", {80, 300, 480, 40}, ""},
        {"label", {x0, 382.5f, 240, 36}, "gui_inertia_en"},
        {"slider", {80, 420, 480, 40}, ""},
        {"label", {x0, 360.0f / 13.0f + 420.0f, 240, 50}, "gui_steering_en"},
        {"slider", {80, 480, 480, 40}, ""},
        {"button", {1040, 90, 200, 67.5f}, "gui_resume_en"},
        {"button", {80, 90, 200, 67.5f}, "gui_mainmenu_en"},
    };
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{1281, 721}}) {
        Panel p(w, h);
        p.escape();
        ASSERT_EQ(p.records().size(), static_cast<size_t>(Controls));
        for (int i = 0; i < Controls; ++i) {
            const ot::GuiRecord& g = p.rec(i);
            ot::Rect r = want[i].r;
            if (i == Resume) r.x += static_cast<float>(w - 1280);  // the full width, not the half
            EXPECT_EQ(g.kind, want[i].kind) << i;
            EXPECT_FLOAT_EQ(g.rect.x, r.x) << w << " control " << i;
            // The sound caption has less room between the music and sound sliders than its
            // words need: caption and sliders part by a few pixels.
            if (i >= 5 && i <= 12) EXPECT_NEAR(g.rect.y, r.y, 6) << w << " control " << i;
            else EXPECT_FLOAT_EQ(g.rect.y, r.y) << w << " control " << i;
            EXPECT_FLOAT_EQ(g.rect.w, r.w) << w << " control " << i;
            EXPECT_FLOAT_EQ(g.rect.h, r.h) << w << " control " << i;
            EXPECT_EQ(g.picture, want[i].picture) << i;
        }
    }
}

TEST(PausePanel, SlidersShowTheSettingsAndTheLayoutHelperAgrees) {
    Panel p;
    p.escape();
    p.step();
    EXPECT_EQ(p.rec(MusicSlider).value, "0.52");
    EXPECT_EQ(p.rec(SoundSlider).value, "0.62");
    EXPECT_EQ(p.rec(InertiaSlider).value, "4.2");
    EXPECT_EQ(p.rec(SteeringSlider).value, "2.6");
    const TelaPauseGame::Layout L = TelaPauseGame::layout(1281, 721);
    EXPECT_EQ(L.hw, 640.0f);
    EXPECT_EQ(L.hh, 360.0f);
    EXPECT_EQ(L.bh, 67.5f);
}

TEST(PausePanel, EscapeWhilePausedChangesNothing) {
    Panel p;
    p.escape();
    const bool kmh = TelaOptions::Kmh;
    p.escape();
    EXPECT_TRUE(GameControles::gamePausado);
    EXPECT_EQ(p.e->time.timeScale(), 0.0f);
    EXPECT_TRUE(ot::test::object(*p.e, "CamMan/Camera/Pause/HUDPause").activeSelf());
    EXPECT_EQ(TelaOptions::Kmh, kmh);
    EXPECT_EQ(p.records().size(), static_cast<size_t>(Controls));
}

TEST(PausePanel, MphButtonSwapsTheMarksAndTheDashboardFollowsAfterResuming) {
    Panel p;
    p.pista->Velo = 0.8f;
    p.step();
    ASSERT_EQ(Race::tex(p.painel->simbKm), "unit_kmh");
    p.escape();
    p.click(p.rec(MphButton).rect);
    EXPECT_FALSE(TelaOptions::Kmh);
    EXPECT_TRUE(TelaOptions::Mph);
    p.step();
    EXPECT_EQ(p.rec(KmhMark).picture, "mark_off");
    EXPECT_EQ(p.rec(MphMark).picture, "mark_on");
    EXPECT_EQ(Race::tex(p.painel->simbKm), "unit_kmh") << "the dashboard stands still while paused";
    EXPECT_EQ(Race::row(p.painel->digKmh), "dig_pre_3 dig_pre_5 dig_pre_6");

    p.click(p.rec(Resume).rect);
    EXPECT_FALSE(GameControles::gamePausado);
    p.step();
    EXPECT_EQ(Race::tex(p.painel->simbKm), "unit_mph");
    EXPECT_EQ(Race::row(p.painel->digKmh), "dig_pre_2 dig_pre_2 dig_pre_1");

    // And back to km/h from the other button.
    p.escape();
    p.click(p.rec(KmhButton).rect);
    EXPECT_TRUE(TelaOptions::Kmh);
    EXPECT_FALSE(TelaOptions::Mph);
}

TEST(PausePanel, SlidersReachBothEnds) {
    struct Case {
        int control;
        float* global;
        float left, right;
    } cases[] = {
        {MusicSlider, &GameControles::musicVol, 0, 1},
        {SoundSlider, &GameControles::soundVol, 0, 1},
        {InertiaSlider, &GameControles::inerFator, 6, 1},  // the larger divisor at the left
        {SteeringSlider, &GameControles::desFator, 6, 1.5f},
    };
    for (const Case& c : cases) {
        Panel p;
        p.escape();
        const ot::Rect r = p.rec(c.control).rect;
        p.drag(r, 2000);
        EXPECT_FLOAT_EQ(*c.global, c.right) << c.control;
        p.drag(r, -2000);
        EXPECT_FLOAT_EQ(*c.global, c.left) << c.control;
        p.step();
        char shown[16];
        std::snprintf(shown, sizeof shown, "%g", static_cast<double>(c.left));
        EXPECT_EQ(p.rec(c.control).value, shown) << "the copy shows the new setting";
    }
}

TEST(PausePanel, ResumeLiftsThePauseAndTheCursorHidesOnlyOnceTheMouseRests) {
    Panel p;
    p.escape();
    p.click(p.rec(Resume).rect);
    EXPECT_FALSE(GameControles::gamePausado);
    EXPECT_EQ(p.e->time.timeScale(), 1.0f);
    EXPECT_FALSE(p.pista->object().audio->mute);
    EXPECT_FALSE(ot::test::object(*p.e, "CamMan/Camera/Pause/HUDPause").activeSelf());
    EXPECT_TRUE(p.e->cursorWanted()) << "the hand is still on the mouse";
    p.step();
    EXPECT_TRUE(p.records().empty());
    const int rest = static_cast<int>(ot::Engine::kCursorRest * 60) + 2;
    for (int i = 0; i < rest; ++i) p.step();
    EXPECT_FALSE(p.e->cursorWanted()) << "racing, the mouse at rest";
    p.e->input.setPointer({300, 300});
    p.step();
    EXPECT_TRUE(p.e->cursorWanted()) << "the mouse moved";
    for (int i = 0; i < rest; ++i) p.step();
    p.escape();
    EXPECT_TRUE(p.e->cursorWanted()) << "the pause panel wants the pointer";
}

TEST(PausePanel, LeavingForTheMenuResetsPauseTimeScaleAndSoundFirst) {
    Panel p;
    p.escape();
    const ot::Rect main = p.rec(MainMenu).rect;
    struct Seen {
        bool done = false, paused = true, muted = true, cursor = false;
        float scale = 0;
        std::string scene;
    } seen;
    // Look at the frame's end, before the requested scene replaces the race.
    p.e->afterFrame = [&] {
        if (seen.done || p.e->pendingScene().empty()) return;
        seen.done = true;
        seen.paused = GameControles::gamePausado;
        seen.scale = p.e->time.timeScale();
        seen.muted = p.pista->object().audio->mute;
        seen.cursor = p.e->cursorWanted();
        seen.scene = p.e->pendingScene();
        p.e->requestScene("");  // the menu scene itself is not under test here
    };
    p.click(main);
    ASSERT_TRUE(seen.done);
    EXPECT_EQ(seen.scene, "TelaPlay");
    EXPECT_FALSE(seen.paused);
    EXPECT_EQ(seen.scale, 1.0f);
    EXPECT_FALSE(seen.muted);
    EXPECT_TRUE(seen.cursor);
    p.e->afterFrame = nullptr;
}

TEST(PausePanel, CaptionsFollowALanguageChangeOnePassLate) {
    Panel p;
    p.escape();
    GameControles::Ingles = false;
    p.step();
    EXPECT_EQ(p.rec(Title).picture, "gui_paused_en");
    EXPECT_EQ(p.rec(Resume).picture, "gui_resume_pt") << "the buttons come after the language step";
    p.step();
    EXPECT_EQ(p.rec(Title).picture, "gui_paused_pt");
    EXPECT_EQ(p.rec(SteeringLabel).picture, "gui_steering_pt");
    EXPECT_EQ(p.rec(MainMenu).picture, "gui_mainmenu_pt");
}

TEST(PausePanel, PanelWorksByTouchWhileTheArrowsUnderItDoNothing) {
    Panel p;
    p.step();
    p.pista->Velo = 0.3f;
    p.escape();
    // The steering slider lies over the inner right-steering region.
    const ot::Rect r = p.rec(SteeringSlider).rect;
    const ot::Vec2 c = p.centre(r);
    ASSERT_TRUE(touch::contains(p.touch->posSeta[touch::RightInner], c));
    p.e->input.touchEvent(1, ot::TouchPhase::Began, c);
    p.step();
    p.e->input.touchEvent(1, ot::TouchPhase::Moved, c + ot::Vec2(2000, 0));
    p.step();
    p.step();
    p.e->input.touchEvent(1, ot::TouchPhase::Ended, c + ot::Vec2(2000, 0));
    p.step();
    EXPECT_FLOAT_EQ(GameControles::desFator, 1.5f);
    EXPECT_EQ(p.car->desL, 0.0f);
    EXPECT_FLOAT_EQ(p.pista->Velo, 0.3f);
    EXPECT_EQ(Race::tex(p.touch->setaDir), "arrow_right_off");
    // Resume by touch.
    const ot::Vec2 back = p.centre(p.rec(Resume).rect);
    p.e->input.touchEvent(2, ot::TouchPhase::Began, back);
    p.step();
    p.e->input.touchEvent(2, ot::TouchPhase::Ended, back);
    p.step();
    EXPECT_FALSE(GameControles::gamePausado);
}

namespace {
// One key or pad button pressed in one frame and let go in the next.
void tap(Panel& p, ot::Key k) {
    ot::test::press(*p.e, k);
    p.step();
    ot::test::release(*p.e, k);
    p.step();
}
// The panel's controls that take the focus, in pass order.
enum { FKmh, FMph, FMusic, FSound, FInertia, FSteering, FResume, FMain };
}  // namespace

TEST(PausePanel, LeftByKeyboardOnly) {
    Panel p;
    p.escape();
    ASSERT_TRUE(GameControles::gamePausado);
    EXPECT_EQ(p.e->gui.focus(), -1);
    // The first key shows the focus on resume and does nothing else.
    tap(p, ot::Key::Return);
    EXPECT_TRUE(GameControles::gamePausado);
    EXPECT_EQ(p.e->gui.focus(), FResume);
    // Up to the steering slider; Left held moves it toward its left end (the larger divisor).
    tap(p, ot::Key::Up);
    EXPECT_EQ(p.e->gui.focus(), FSteering);
    const float steering = GameControles::desFator;
    ot::test::press(*p.e, ot::Key::Left);
    for (int i = 0; i < 30; ++i) p.step();
    ot::test::release(*p.e, ot::Key::Left);
    p.step();
    EXPECT_GT(GameControles::desFator, steering + 0.5f) << "held, the key repeats";
    EXPECT_LE(GameControles::desFator, 6.0f);
    // Escape and P still only pause.
    tap(p, ot::Key::Escape);
    tap(p, ot::Key::P);
    EXPECT_TRUE(GameControles::gamePausado);
    // Up wraps from the first control to the last; Enter on the mph button picks mph.
    for (int i = 0; i < FSteering; ++i) tap(p, ot::Key::Up);
    EXPECT_EQ(p.e->gui.focus(), FKmh);
    tap(p, ot::Key::Down);
    tap(p, ot::Key::Return);
    EXPECT_TRUE(TelaOptions::Mph);
    // Down to resume, Enter: racing again, the panel gone.
    for (int i = FMph; i < FResume; ++i) tap(p, ot::Key::Down);
    EXPECT_EQ(p.e->gui.focus(), FResume);
    tap(p, ot::Key::Return);
    EXPECT_FALSE(GameControles::gamePausado);
    EXPECT_EQ(p.e->time.timeScale(), 1.0f);
    EXPECT_TRUE(p.records().empty());
    // The next pause starts without focus again.
    p.escape();
    EXPECT_EQ(p.e->gui.focus(), -1);
}

TEST(PausePanel, LeftByPadOnly) {
    Panel p;
    tap(p, ot::Key::PadStart);
    ASSERT_TRUE(GameControles::gamePausado) << "the Start that paused does not resume at once";
    // Start again resumes.
    tap(p, ot::Key::PadStart);
    EXPECT_FALSE(GameControles::gamePausado);
    // Or the d-pad and A: the first press shows the focus on resume, up to the music slider
    // and right to raise it, then back to resume and A.
    tap(p, ot::Key::PadStart);
    ASSERT_TRUE(GameControles::gamePausado);
    tap(p, ot::Key::PadDown);
    EXPECT_EQ(p.e->gui.focus(), FResume);
    for (int i = FMusic; i < FResume; ++i) tap(p, ot::Key::PadUp);
    EXPECT_EQ(p.e->gui.focus(), FMusic);
    const float music = GameControles::musicVol;
    tap(p, ot::Key::PadRight);
    EXPECT_FLOAT_EQ(GameControles::musicVol, std::min(music + 0.05f, 1.0f));
    for (int i = FMusic; i < FResume; ++i) tap(p, ot::Key::PadDown);
    tap(p, ot::Key::PadA);
    EXPECT_FALSE(GameControles::gamePausado);
    // The main-menu button by pad: down from resume, A.
    tap(p, ot::Key::PadStart);
    tap(p, ot::Key::PadDown);
    tap(p, ot::Key::PadDown);
    EXPECT_EQ(p.e->gui.focus(), FMain);
    ot::test::press(*p.e, ot::Key::PadA);
    p.step();
    EXPECT_EQ(p.e->scene()->name(), "TelaPlay");
}

TEST(PausePanel, OverlappingSlidersOnASmallScreenEachKeepTheirOwnTouches) {
    Panel p(800, 480);
    p.escape();
    p.step();
    const ot::GuiRecord music = p.rec(MusicSlider), sound = p.rec(SoundSlider);
    // As laid out, the rectangles would overlap (by 10 pixels here); the panel parts them so
    // the sound caption fits between. The touch areas meet at most, and the sound slider's
    // is all of it: what is seen is touched.
    EXPECT_LE(music.hit.y + music.hit.h, sound.hit.y + 0.01f);
    EXPECT_EQ(sound.hit, sound.rect);
    EXPECT_FLOAT_EQ(music.rect.h, 50) << "the drawing stays";
    struct Tap {
        const char* where;
        float y;  // from the top
        bool sound;
    } taps[] = {{"the sound slider's top edge", sound.rect.y + 2, true},
                {"the music slider's bottom edge", music.hit.y + music.hit.h - 2, false}};
    for (const Tap& t : taps) {
        GameControles::musicVol = GameControles::soundVol = 0.5f;
        p.step();
        const float x = music.rect.x + music.rect.w - 12;  // near the right ends
        p.e->input.touchEvent(7, ot::TouchPhase::Began, {x, 480 - t.y});
        p.step();
        p.e->input.touchEvent(7, ot::TouchPhase::Ended, {x, 480 - t.y});
        p.step();
        EXPECT_EQ(GameControles::soundVol > 0.9f, t.sound) << t.where;
        EXPECT_EQ(GameControles::musicVol > 0.9f, !t.sound) << t.where;
    }
}
