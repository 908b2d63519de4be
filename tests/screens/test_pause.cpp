#include "dashboard/HudFixture.hpp"

#include "dashboard/AvisoMeta.hpp"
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
    // A player's tap comes once the panel takes taps.
    void click(const ot::Rect& r) {
        ot::test::untilTapsCount(*e);
        e->input.setPointer(centre(r));
        step();
        e->input.setPointerButton(true);
        step();
        e->input.setPointerButton(false);
        step();  // a button answers on the release
    }
    // Grabs a slider and pulls it far past one end.
    void drag(const ot::Rect& r, float dx) {
        ot::test::untilTapsCount(*e);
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

namespace {
bool same(const ot::Rect& a, const ot::Rect& b) {
    return std::abs(a.x - b.x) < 0.01f && std::abs(a.y - b.y) < 0.01f && std::abs(a.w - b.w) < 0.01f &&
           std::abs(a.h - b.h) < 0.01f;
}
bool overlaps(const ot::Rect& a, const ot::Rect& b) {
    return std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x) > 0.05f &&
           std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y) > 0.05f;
}
}  // namespace

// On every shape, lying down and upright: the controls in their order, each a finger tall or
// more, RESUME the largest, every caption of one size beside or just over its own slider,
// nothing over anything else, all inside the screen; and the panel's veil hides the race.
TEST(PausePanel, BigRowsOnAVeilWithResumeTheLargest) {
    struct Shape {
        int w, h;
        float dpi;
    } shapes[] = {{1280, 720, 96}, {1281, 721, 96}, {800, 480, 233}, {2400, 1080, 405}, {1080, 2400, 405}};
    const char* kinds[Controls] = {"label",  "label", "label",  "button", "button", "label",  "slider", "label",
                                   "slider", "label", "slider", "label",  "slider", "button", "button"};
    const char* pictures[Controls] = {"gui_paused_en",
                                      "mark_on",
                                      "mark_off",
                                      "gui_kmh",
                                      "gui_mph",
                                      "gui_music_en",
                                      "",
                                      "gui_sound_en",
                                      "",
                                      "gui_inertia_en",
                                      "",
                                      "gui_steering_en",
                                      "",
                                      "gui_resume_en",
                                      "gui_mainmenu_en"};
    for (const Shape& sh : shapes) {
        Panel p(sh.w, sh.h);
        p.e->setDpi(sh.dpi);
        p.escape();
        p.step();
        const std::string at = std::to_string(sh.w) + "x" + std::to_string(sh.h) + ": ";
        ASSERT_EQ(p.records().size(), static_cast<size_t>(Controls)) << at;
        const float finger = p.e->gui.fingerPx();
        float capsPx = -1;
        for (int i = 0; i < Controls; ++i) {
            const ot::GuiRecord& g = p.rec(i);
            EXPECT_EQ(g.kind, kinds[i]) << at << i;
            EXPECT_EQ(g.picture, pictures[i]) << at << i;
            EXPECT_TRUE(g.rect.x >= 0 && g.rect.y >= 0 && g.rect.x + g.rect.w <= sh.w + 0.5f &&
                        g.rect.y + g.rect.h <= sh.h + 0.5f)
                << at << "control " << i << " leaves the screen";
            if (g.kind != "label") {
                EXPECT_GE(std::min(g.hit.w, g.hit.h), finger - 0.01f) << at << "control " << i << " under a finger";
                EXPECT_TRUE(same(g.hit, g.rect)) << at << "control " << i << " is not hit where it is drawn";
                if (i != Resume) {
                    EXPECT_LT(g.rect.w * g.rect.h, p.rec(Resume).rect.w * p.rec(Resume).rect.h) << at << i;
                }
            }
            for (int j = i + 1; j < Controls; ++j)
                EXPECT_FALSE(overlaps(g.rect, p.rec(j).rect)) << at << "control " << i << " lies over " << j;
        }
        EXPECT_GE(p.rec(Resume).rect.h, p.rec(MainMenu).rect.h * 1.2f) << at << "resume stands out";
        for (int c = MusicLabel; c <= SteeringLabel; c += 2) {
            const ot::GuiRecord &cap = p.rec(c), &slider = p.rec(c + 1);
            if (capsPx < 0) capsPx = cap.textPx;
            EXPECT_NEAR(cap.textPx, capsPx, 0.5f) << at << "captions of one size";
            const float mid = cap.rect.y + cap.rect.h / 2;
            const bool beside = mid > slider.rect.y && mid < slider.rect.y + slider.rect.h &&
                                cap.rect.x + cap.rect.w <= slider.rect.x + 0.5f;
            const bool over = std::abs(cap.rect.y + cap.rect.h - slider.rect.y) < 1 && cap.rect.x == slider.rect.x;
            EXPECT_TRUE(beside || over) << at << "caption " << c << " apart from its slider";
        }
        // The panel draws exactly where its slots say.
        const TelaPauseGame::Slots s = p.pause->slots(p.e->gui);
        EXPECT_EQ(p.rec(Resume).rect, s.resume) << at;
        EXPECT_EQ(p.rec(SteeringSlider).rect, s.steering) << at;
    }
}

// In the race itself: the card of the day's goal hides under the panel and comes back after.
TEST(PausePanel, TheGoalCardHidesWhilePausedAndComesBackAfter) {
    auto e = ot::test::makeEngine();
    AvisoMeta::vista = false;
    ot::test::load(*e, "PlayCarComum");
    ot::test::steps(*e, 30);
    AvisoMeta* goal = ot::test::find<AvisoMeta>(*e);
    ASSERT_TRUE(goal && goal->cartao && goal->cartao->object()->renderer);
    ot::Renderer* card = goal->cartao->object()->renderer.get();
    ASSERT_TRUE(card->enabled);
    ot::test::press(*e, ot::Key::Escape);
    ot::test::step(*e);
    ot::test::release(*e, ot::Key::Escape);
    ot::test::step(*e);
    ASSERT_TRUE(GameControles::gamePausado);
    ot::test::step(*e);
    EXPECT_FALSE(card->enabled) << "the card shows over the panel";
    const float shown = goal->tempo;
    ot::test::steps(*e, 60);
    EXPECT_FLOAT_EQ(goal->tempo, shown) << "its time runs while paused";
    ot::test::press(*e, ot::Key::Return);  // resume has the focus
    ot::test::step(*e);
    ot::test::release(*e, ot::Key::Return);
    ot::test::steps(*e, 2);
    ASSERT_FALSE(GameControles::gamePausado);
    EXPECT_TRUE(card->enabled) << "the card does not come back";
    GameControles::resetDefaults();
}

TEST(PausePanel, SlidersShowTheSettings) {
    Panel p;
    p.escape();
    p.step();
    EXPECT_EQ(p.rec(MusicSlider).value, "0.52");
    EXPECT_EQ(p.rec(SoundSlider).value, "0.62");
    EXPECT_EQ(p.rec(InertiaSlider).value, "4.2");
    EXPECT_EQ(p.rec(SteeringSlider).value, "2.6");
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
    ot::test::untilTapsCount(*p.e);
    // Resume, at the bottom right, lies over the right edge's steering region.
    const ot::Rect r = p.rec(Resume).rect;
    const ot::Vec2 c{r.x + r.w - 10, static_cast<float>(p.h) - (r.y + r.h - 10)};
    ASSERT_TRUE(touch::contains(p.touch->posSeta[touch::RightEdge], c));
    p.e->input.touchEvent(1, ot::TouchPhase::Began, c);
    p.steps(3);
    EXPECT_TRUE(GameControles::gamePausado);
    EXPECT_EQ(p.car->desL, 0.0f);
    EXPECT_FLOAT_EQ(p.pista->Velo, 0.3f);
    EXPECT_NE(Race::tex(p.touch->setaDir), "arrow_right_on");
    p.e->input.touchEvent(1, ot::TouchPhase::Ended, c);
    p.step();
    EXPECT_FALSE(GameControles::gamePausado) << "resume by touch";
    EXPECT_EQ(p.car->desL, 0.0f);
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
    // Resume has the focus as the panel opens: the first Enter resumes.
    EXPECT_EQ(p.e->gui.focus(), FResume);
    tap(p, ot::Key::Return);
    EXPECT_FALSE(GameControles::gamePausado) << "the first Enter did not resume";
    EXPECT_TRUE(p.records().empty());
    p.escape();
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
    // The next pause starts on resume again.
    p.escape();
    EXPECT_EQ(p.e->gui.focus(), FResume);
}

TEST(PausePanel, LeftByPadOnly) {
    Panel p;
    tap(p, ot::Key::PadStart);
    ASSERT_TRUE(GameControles::gamePausado) << "the Start that paused does not resume at once";
    // Start again resumes.
    tap(p, ot::Key::PadStart);
    EXPECT_FALSE(GameControles::gamePausado);
    // A resumes at once (resume has the focus); B resumes too, but not a B held from braking.
    tap(p, ot::Key::PadStart);
    tap(p, ot::Key::PadA);
    EXPECT_FALSE(GameControles::gamePausado) << "A did not resume";
    ot::test::press(*p.e, ot::Key::PadB);
    p.step();
    tap(p, ot::Key::PadStart);
    ot::test::release(*p.e, ot::Key::PadB);
    p.step();
    EXPECT_TRUE(GameControles::gamePausado) << "the brake's B let go resumed";
    tap(p, ot::Key::PadB);
    EXPECT_FALSE(GameControles::gamePausado) << "B did not resume";
    // Or the d-pad: up to the music slider and right to raise it, then back to resume and A.
    tap(p, ot::Key::PadStart);
    ASSERT_TRUE(GameControles::gamePausado);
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
    EXPECT_EQ(p.e->gui.focus(), FMain);
    ot::test::press(*p.e, ot::Key::PadA);
    p.step();
    EXPECT_EQ(p.e->scene()->name(), "TelaPlay");
}

// On the small phone each slider keeps its own touches up to its edges: what is seen is
// touched.
TEST(PausePanel, OnASmallScreenEachSliderKeepsItsOwnTouches) {
    Panel p(800, 480);
    p.e->setDpi(233);
    p.escape();
    p.step();
    ot::test::untilTapsCount(*p.e);
    const ot::GuiRecord music = p.rec(MusicSlider), sound = p.rec(SoundSlider);
    EXPECT_TRUE(same(music.hit, music.rect));
    EXPECT_TRUE(same(sound.hit, sound.rect));
    struct Tap {
        const char* where;
        float y;  // from the top
        bool sound;
    } taps[] = {{"the sound slider's top edge", sound.rect.y + 2, true},
                {"the music slider's bottom edge", music.rect.y + music.rect.h - 2, false}};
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

// A touch player has no Escape: after a touch the race shows a pause button in the top right
// corner, a finger large, that opens the panel; a page that shows its own shows none here.
TEST(PausePanel, ATouchPlayerPausesWithTheButtonInTheCorner) {
    for (bool own : {true, false}) {
        Panel p;
        p.e->pauseButtonShown = own;
        p.step();
        EXPECT_TRUE(p.records().empty()) << "a pause button before any touch";
        // A finger on the road, away from the arrows.
        const ot::Vec2 road{640, 500};
        p.e->input.touchEvent(3, ot::TouchPhase::Began, road);
        p.step();
        p.e->input.touchEvent(3, ot::TouchPhase::Ended, road);
        p.steps(2);
        const ot::GuiRecord* button = nullptr;
        for (const ot::GuiRecord& g : p.records())
            if (g.kind == "button" && g.picture == "gui_pause") button = &g;
        if (!own) {
            EXPECT_EQ(button, nullptr) << "the page shows its own";
            continue;
        }
        ASSERT_NE(button, nullptr);
        const ot::Rect r = button->hit;
        EXPECT_GE(std::min(r.w, r.h), p.e->gui.fingerPx());
        EXPECT_GT(r.x, 1280 * 0.8f);
        EXPECT_LT(r.y + r.h, 720 * 0.25f);
        const ot::Vec2 at = p.centre(r);
        p.e->input.touchEvent(4, ot::TouchPhase::Began, at);
        p.step();
        p.e->input.touchEvent(4, ot::TouchPhase::Ended, at);
        p.steps(2);
        EXPECT_TRUE(GameControles::gamePausado) << "the button did not pause";
        EXPECT_EQ(p.e->gui.focus(), FResume) << "the panel opens on resume";
        EXPECT_TRUE(p.e->gui.tapsHeld()) << "a second tap lands on the panel at once";
    }
}
