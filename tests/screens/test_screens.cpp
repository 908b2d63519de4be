// The screens around the race: intro, main menu, game over with its results panel, options,
// credits and the text-field panel, on their real scene files.
#include "ScreenTest.hpp"

#include "dashboard/FinalPainelPontos.hpp"
#include "screens/TelaCreditos.hpp"
#include "screens/TelaGameOver.hpp"
#include "track/PistaLines.hpp"
#include "screens/TelaIntro.hpp"
#include "screens/TelaOptions.hpp"
#include "screens/TelaPlay.hpp"
#include "screens/testeGUI.hpp"
#include "state/GameControles.hpp"

#include <set>

using namespace ot;
using namespace ot::test;
using namespace screens_test;

namespace {
// A source with no clip gives an empty name, so a comparison with an expected clip fails as a
// plain mismatch instead of dereferencing null.
std::string clipName(const AudioSource& a) { return a.clip() ? a.clip()->name : ""; }
}  // namespace

// ---- intro ---------------------------------------------------------------------------------

TEST(Intro, CarSoundOnlyStrictlyBetweenZZeroAndThree) {
    // No camera node: nothing drops or drives in, so the car stays where it is put.
    struct Case {
        // The car's z, set once in the scene text. The cases sit on both limits, 0 and 3, and just
        // inside them, so a comparison that let either limit in would fail.
        float z;
        bool sounds;
    } cases[] = {{0, false}, {3, false}, {0.01f, true}, {1.5f, true}, {2.99f, true}, {-1, false}, {4, false}};
    for (auto c : cases) {
        auto e = makeEngine();
        loadText(*e, R"({"objects": [
            {"name": "Car", "position": [0, 0, )" +
                         std::to_string(c.z) + R"(]},
            {"name": "Logo", "position": [0, 0, 50], "euler": [-90, 0, 0]},
            {"name": "Intro", "audio": {}, "components": [{"type": "TelaIntro", "car": "Car", "TRAVOK": "Logo",
               "vuum": "intro_pass", "buum": "intro_arrive"}]}]})");
        steps(*e, 3);
        const AudioSource& a = *object(*e, "Intro").audio;
        // The plays field counts starts, so three frames inside the window give 3 and a sound left
        // running from the first frame would give only 1.
        EXPECT_EQ(a.plays, c.sounds ? 3 : 0) << "car z " << c.z;  // restarted in every such frame
        if (c.sounds) {
            EXPECT_EQ(clipName(a), "intro_pass");
        }
    }
}

// All three moves are checked after a single step. The camera starts at height 1 and ends at -2.2,
// and the car and logo must already have moved in that same frame, so the drive-in has to look at
// the height after the drop.
TEST(Intro, ACameraAtExactlyOneDropsAndTheDriveInReadsItsNewHeight) {
    auto e = makeEngine();
    loadText(*e, R"({"objects": [
        {"name": "Cam", "position": [0, 1, -10]},
        {"name": "Car", "position": [0, 0, -20]},
        {"name": "Logo", "position": [0, 0, 30], "euler": [-90, 0, 0]},
        {"name": "Intro", "audio": {}, "components": [{"type": "TelaIntro", "car": "Car", "TRAVOK": "Logo", "camer": "Cam"}]}]})");
    step(*e);
    EXPECT_NEAR(object(*e, "Cam").node.position().y, -2.2f, 1e-5);
    EXPECT_NEAR(object(*e, "Logo").node.position().z, 30 - 4.1f, 1e-4);
    EXPECT_NEAR(object(*e, "Car").node.position().z, -20 + 1.6f, 1e-4);
}

// Runs the real scene frame by frame and works out from the positions before each step which
// sounds that step should start. It also notes when the logo first comes within 6.2, to check
// afterwards how long the menu took to open.
TEST(Intro, TheRealIntroPlaysItsSoundsInTheirWindowsAndOpensTheMenu) {
    auto e = makeEngine();
    load(*e, "TelaIntro");
    auto* intro = find<TelaIntro>(*e);
    ASSERT_NE(intro, nullptr);
    Node* logo = intro->TRAVOK;
    Node* car = intro->car;
    AudioSource* audio = object(*e, "Intro").audio.get();
    ASSERT_TRUE(logo && car && audio);
    const float dt = 1.0f / 60.0f;
    int carSounds = 0, logoSounds = 0, frame = 0, countdownFrame = -1;
    float farthestAfterStart = -1e9f;
    while (true) {
        // Bounds the loop, so an intro that never leaves fails after 2000 frames, about 33 s of
        // frame time, instead of hanging the run.
        ASSERT_LT(frame, 2000) << "the menu never came";
        // Positions, the arrival flag and the play count are read before the step, because the
        // step changes them and the sounds are expected to follow the values the frame began with.
        const float carZ = car->position().z, logoZ = logo->position().z;
        const bool arrived = intro->chegou;
        const int plays = audio->plays;
        step(*e, dt);
        // Leaves before the nodes and audio source taken from the intro are read again, since the
        // scene is now another one. The frame counter is not raised for this last step, which the
        // count after the loop makes up for by adding 1.
        if (e->scene()->name() != "TelaIntro") break;
        const int fresh = audio->plays - plays;
        const bool carWindow = carZ > 0 && carZ < 3;
        const bool logoWindow = logoZ <= 4.5f && !arrived;
        // The two windows add up: a frame inside both must start two sounds, not one.
        EXPECT_EQ(fresh, (carWindow ? 1 : 0) + (logoWindow ? 1 : 0)) << "frame " << frame;
        // With both windows open, the clip left on the source tells which sound was started last,
        // so the arrival is tested first here.
        if (logoWindow) EXPECT_EQ(clipName(*audio), "intro_arrive") << "the arrival wins";
        else if (carWindow) {
            EXPECT_EQ(clipName(*audio), "intro_pass");
        }
        carSounds += carWindow;
        logoSounds += logoWindow;
        // Set once only, at the first frame that ends with the logo at 6.2 or nearer. Later frames
        // beyond that distance must not move the start of the countdown.
        if (countdownFrame < 0 && logo->position().z <= 6.2f) countdownFrame = frame;
        if (countdownFrame >= 0) farthestAfterStart = std::max(farthestAfterStart, logo->position().z);
        ++frame;
    }
    // The layout lets both sounds play, and the logo goes back beyond 6.2 after the countdown
    // started without stopping it.
    EXPECT_GT(carSounds, 0);
    EXPECT_GT(logoSounds, 0);
    ASSERT_GE(countdownFrame, 0);
    // A maximum above 6.5, taken from the countdown's first frame on, shows that the logo really
    // did go back out past 6.2, so the timing check below covers a countdown that kept running
    // through it.
    EXPECT_GT(farthestAfterStart, 6.5f);
    // The menu loads in the frame in which 4.3 s of frame time have run down.
    const int counted = frame - countdownFrame + 1;
    // Repeats the countdown by subtracting the frame time again and again, as one multiplication
    // would round differently. On paper 4.3 s is 258 frames of 1/60 s, so the last subtraction
    // lands close to zero and rounding decides the frame. Time must be left after all but the last
    // counted frame, and none after it.
    float t = TelaIntro::kTimeSair;
    for (int i = 0; i < counted - 1; ++i) t -= dt;
    EXPECT_GT(t, 0);
    EXPECT_LE(t - dt, 0);
    EXPECT_EQ(e->scene()->name(), "TelaPlay");
}

// ---- main menu -------------------------------------------------------------------------------

TEST(MainMenu, ButtonsAndBackgroundFollowTheLanguageAndThePauseFlagIsCleared) {
    struct Case {
        bool ingles;
        const char* background;
        // Buttons that must show in this language, and their counterparts in the other one that
        // must stay hidden.
        std::vector<std::string> on, off;
    } cases[] = {
        {true,
         "bg_menu_en",
         {"BtPlay", "BtOptions", "BtCredits", "BtExit"},
         {"BtJogar", "BtOpcoes", "BtCreditos", "BtSair"}},
        {false,
         "bg_menu_pt",
         {"BtJogar", "BtOpcoes", "BtCreditos", "BtSair"},
         {"BtPlay", "BtOptions", "BtCredits", "BtExit"}},
    };
    for (auto& c : cases) {
        auto e = makeEngine();
        // The globals are set before the scene loads, so its first frame already finds them.
        GameControles::Ingles = c.ingles;
        GameControles::gamePausado = true;  // left over from a paused race
        GameControles::musicVol = 0.25f;
        load(*e, "TelaPlay");
        // Checked before any step: the scene file leaves these buttons off, so finding them on
        // afterwards proves that the menu's own code switched them on.
        for (auto& b : c.on) EXPECT_FALSE(object(*e, "Buttons/" + b).activeSelf()) << b << " starts inactive";
        step(*e);
        EXPECT_FALSE(GameControles::gamePausado);
        EXPECT_EQ(textureOf(*e, "Fundo"), c.background);
        for (auto& b : c.on) EXPECT_TRUE(object(*e, "Buttons/" + b).activeSelf()) << b;
        for (auto& b : c.off) EXPECT_FALSE(object(*e, "Buttons/" + b).activeSelf()) << b;
        EXPECT_FLOAT_EQ(object(*e, "Menu").audio->volume, 0.25f);
        EXPECT_EQ(clipName(*object(*e, "Menu").audio), "music_menu");
    }
}

// Uses the English buttons without setting a language, so it relies on English being in force in a
// fresh engine. The exit case expects the scene to stay and the leaving flag to remain false,
// since the click only brings up the question.
TEST(MainMenu, EachButtonLeadsToItsScene) {
    struct Case {
        const char* button;
        const char* scene;
    } cases[] = {
        {"Buttons/BtPlay", "PlayCarComum"},
        {"Buttons/BtOptions", "TelaOptions"},
        {"Buttons/BtCredits", "TelaCreditos"},
        {"Buttons/BtExit", "TelaPlay"},  // it asks first
    };
    for (auto& c : cases) {
        auto e = makeEngine();
        load(*e, "TelaPlay");
        steps(*e, 2);
        click(*e, c.button);
        EXPECT_EQ(e->scene()->name(), c.scene) << c.button;
        EXPECT_FALSE(GameControles::sairGame);
    }
}

// ---- game over and results -----------------------------------------------------------------------

TEST(GameOver, FourVariantsEachWithItsOneButton) {
    struct Case {
        bool ingles, sair;
        // The variant number is 2 when the player is leaving, plus 1 when the language is not
        // English. Leaving in Portuguese gives 2 + 1 = 3, and the same number ends the names of
        // the background and top speed pictures.
        int l;
        const char* button;
        // The same language's button for the opposite state, the one that would show if the
        // leaving flag were misread.
        const char* off;
    } cases[] = {
        {true, false, 0, "BtMain", "BtExit"},
        {false, false, 1, "BtMenu", "BtSair"},
        {true, true, 2, "BtExit", "BtMain"},
        {false, true, 3, "BtSair", "BtMenu"},
    };
    for (auto& c : cases) {
        auto e = makeEngine();
        GameControles::Ingles = c.ingles;
        GameControles::sairGame = c.sair;
        GameControles::cars = 4;
        GameControles::pontos = 815;
        GameControles::fase = 3;
        GameControles::maxKmh = 290;
        GameControles::strPts = "00815";
        GameControles::musicVol = 0.1f;
        load(*e, "TelaGameOver");
        step(*e);
        auto* go = find<TelaGameOver>(*e);
        EXPECT_EQ(go->l, c.l);
        EXPECT_EQ(textureOf(*e, "Fundo"), "go_bg_" + std::to_string(c.l));
        EXPECT_EQ(textureOf(*e, "Panel/MaxVelo"), "go_maxspeed_" + std::to_string(c.l));
        // Counting all four buttons also catches the two of the other language, which the case
        // does not name.
        int active = 0;
        for (auto* b : {"BtMain", "BtMenu", "BtExit", "BtSair"})
            active += object(*e, std::string("Buttons/") + b).activeSelf();
        EXPECT_EQ(active, 1) << "variant " << c.l;
        EXPECT_TRUE(object(*e, std::string("Buttons/") + c.button).activeSelf());
        EXPECT_FALSE(object(*e, std::string("Buttons/") + c.off).activeSelf());
        // The screen keeps its own copies of the race's results, so each global is given a
        // distinct value before loading and compared with its copy here.
        EXPECT_EQ(go->cars, 4);
        EXPECT_EQ(go->pontos, 815);
        EXPECT_EQ(go->fase, 3);
        EXPECT_EQ(go->kmh, 290);
        EXPECT_EQ(go->strPts, "00815");
        EXPECT_FLOAT_EQ(object(*e, "GameOver").audio->volume, 0.1f);
        steps(*e, 2);
        click(*e, std::string("Buttons/") + c.button);
        // The same click has two outcomes: when leaving, it asks the engine to quit; otherwise it
        // goes back to the main menu and must not ask to quit.
        if (c.sair) {
            EXPECT_TRUE(e->quitRequested()) << "variant " << c.l;
        } else {
            EXPECT_FALSE(e->quitRequested());
            EXPECT_EQ(e->scene()->name(), "TelaPlay");
        }
    }
}

namespace {
// Returns the picture names of a row's first n slots. Slot 0 is the rightmost digit, so the number
// 123 reads back as 3, 2, 1.
std::vector<std::string> digitsOf(Engine& e, const char* row, int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back(textureOf(e, "Panel/" + std::string(row) + std::to_string(i)));
    return out;
}
}  // namespace

TEST(ResultsPanel, NumbersAreRightAlignedAndSlotsLeftOfThemAreLeftAlone) {
    auto e = makeEngine();
    GameControles::pontos = 123;
    GameControles::maxKmh = 57;
    GameControles::cars = 9;
    GameControles::numBand = 12;
    load(*e, "TelaGameOver");
    // Slots left of a short number keep whatever they show.
    auto* panel = find<FinalPainelPontos>(*e);
    // Marks slot 3 with an 8 before the panel's first frame. The number 123 fills slots 0 to 2
    // only, so the mark must still be there afterwards; a panel that padded with zeros would wipe
    // it.
    panel->digKms[3]->object()->renderer->setTexture(e->assets.texture("res_dig_8"));
    step(*e);
    using V = std::vector<std::string>;
    // Slots 0 to 2 hold the digits of 123 from the right, slot 3 still has the planted 8, and slot
    // 4 shows the 0 it had before the step.
    EXPECT_EQ(digitsOf(*e, "Kms", 5), (V{"res_dig_3", "res_dig_2", "res_dig_1", "res_dig_8", "res_dig_0"}));
    EXPECT_EQ(digitsOf(*e, "Kmh", 3), (V{"res_dig_7", "res_dig_5", "res_dig_0"}));
    EXPECT_EQ(digitsOf(*e, "Cars", 3), (V{"res_dig_9", "res_dig_0", "res_dig_0"}));
    EXPECT_EQ(digitsOf(*e, "Fases", 2), (V{"res_dig_2", "res_dig_1"}));
    EXPECT_EQ(panel->numPts, "123");
    EXPECT_EQ(panel->fasesBand, 12);
}

TEST(ResultsPanel, UnitSignsFollowTheUnitAndTheSymbolNeedsAPublishedDayAboveSix) {
    struct Case {
        bool kmh;
        // The published number is one above the day on which the race was lost, so losing on day 5
        // gives 6 and no symbol, while losing on day 6 gives 7 and shows it.
        int fase;
        const char* sign;
        bool symbol;
    } cases[] = {
        {true, 6, "unit_kmh", false},  // lost on day 5
        {false, 6, "unit_mph", false},
        {false, 7, "unit_mph", true},  // lost on day 6
        {true, 0, "unit_kmh", false},  // left from the menu without a race
    };
    for (auto& c : cases) {
        auto e = makeEngine();
        TelaOptions::Kmh = c.kmh;
        // The two unit flags are separate statics and must be kept opposite by whoever sets them.
        TelaOptions::Mph = !c.kmh;
        GameControles::fase = c.fase;
        GameControles::maxKmh = 200;  // reached in the other unit: the sign follows the flag alone
        load(*e, "TelaGameOver");
        step(*e);
        EXPECT_EQ(textureOf(*e, "Panel/SimbKm"), c.sign);
        // The distance carries a unit of length, never the speed's sign.
        EXPECT_EQ(textureOf(*e, "Panel/SimbKm2"), c.kmh ? "unit_km" : "unit_mi");
        // The symbol is shown or hidden through its renderer, so the renderer's flag is checked
        // and not whether the object is active.
        EXPECT_EQ(object(*e, "Panel/Trofeu").renderer->enabled, c.symbol) << "day " << c.fase;
    }
    // The unit flags are static and outlive each case's engine, so the test puts km/h back when it
    // is done.
    TelaOptions::Kmh = true;
    TelaOptions::Mph = false;
}

// ---- options ---------------------------------------------------------------------------------

TEST(OptionsScreen, UnitMarksFollowTheButtonsAndSurviveAVisitToTheMenu) {
    auto e = makeEngine();
    TelaOptions::Kmh = true;
    TelaOptions::Mph = false;
    load(*e, "TelaOptions");
    steps(*e, 2);
    EXPECT_EQ(textureOf(*e, "UnitButtons/KmhMark"), "mark_on");
    EXPECT_EQ(textureOf(*e, "UnitButtons/MphMark"), "mark_off");
    click(*e, "UnitButtons/BtMph");
    EXPECT_FALSE(TelaOptions::Kmh);
    EXPECT_TRUE(TelaOptions::Mph);
    // The click changes the flags at once, but the marks are compared only after a further frame,
    // in which the screen can swap their pictures.
    step(*e);
    EXPECT_EQ(textureOf(*e, "UnitButtons/KmhMark"), "mark_off");
    EXPECT_EQ(textureOf(*e, "UnitButtons/MphMark"), "mark_on");
    // Back to the menu and in again: still mph.
    click(*e, "BtBack");
    // Asserted, not just expected, because the next click names a button that exists in the menu
    // scene.
    ASSERT_EQ(e->scene()->name(), "TelaPlay");
    steps(*e, 2);
    click(*e, "Buttons/BtOptions");
    ASSERT_EQ(e->scene()->name(), "TelaOptions");
    steps(*e, 2);
    EXPECT_EQ(textureOf(*e, "UnitButtons/MphMark"), "mark_on");
    EXPECT_EQ(textureOf(*e, "UnitButtons/KmhMark"), "mark_off");
    click(*e, "UnitButtons/BtKmh");
    EXPECT_TRUE(TelaOptions::Kmh);
    EXPECT_FALSE(TelaOptions::Mph);
    // The music follows the global volume from the next frame on.
    GameControles::musicVol = 0.9f;
    step(*e);
    EXPECT_FLOAT_EQ(object(*e, "Options").audio->volume, 0.9f);
    EXPECT_EQ(clipName(*object(*e, "Options").audio), "music_options");
}

// ---- credits ---------------------------------------------------------------------------------

TEST(Credits, BottomPicturesCycleAndTheTopPictureIsDrawnFromEightThenSeven) {
    std::set<std::string> onStart;
    // Each seed starts a fresh screen, so the set gathers the different top pictures that can be
    // drawn at the start. Fixed seeds keep the outcome repeatable.
    for (unsigned seed = 1; seed <= 60; ++seed) {
        auto e = makeEngine(seed);
        load(*e, "TelaCreditos");
        step(*e);
        onStart.insert(textureOf(*e, "Strips/DizerUP"));
        EXPECT_EQ(textureOf(*e, "Strips/DizerBot"), "credits_bot_0");
    }
    // Sixty starts must turn up all eight pictures, including number 7, which the wraps further
    // down must never draw.
    EXPECT_EQ(onStart.size(), 8u);
    EXPECT_TRUE(onStart.count("credits_up_7"));

    auto e = makeEngine(3);
    load(*e, "TelaCreditos");
    step(*e);
    auto* c = find<TelaCreditos>(*e);
    std::vector<std::string> bottom;
    std::set<std::string> atWraps;
    for (int wrap = 0; wrap < 120; ++wrap) {
        c->posY3 = 3.5f;  // the bottom strip has just reached the top of its run
        step(*e);
        // The wrap and the scroll happen in the same frame: the strip jumps from 3.5 to -58.5 and
        // then rises 0.015, ending at -58.485.
        EXPECT_FLOAT_EQ(c->posY3, -58.5f + 0.015f);
        EXPECT_NEAR(object(*e, "Strips/DizerBot").node.position().y, -58.5f + 0.015f, 1e-4);
        if (wrap < 5) bottom.push_back(textureOf(*e, "Strips/DizerBot"));
        atWraps.insert(textureOf(*e, "Strips/DizerUP"));
    }
    // The start showed picture 0, so the first wrap brings 1, and the fourth goes round to 0 again
    // after 3.
    EXPECT_EQ(bottom, (std::vector<std::string>{"credits_bot_1", "credits_bot_2", "credits_bot_3", "credits_bot_0",
                                                "credits_bot_1"}));
    // Redraws at a wrap choose among seven pictures only; 120 wraps are enough to see each of them
    // with this seed.
    EXPECT_EQ(atWraps.size(), 7u);
    EXPECT_FALSE(atWraps.count("credits_up_7"));
}

TEST(Credits, StripsScrollAsAColumnAndTheUpperTwoResetAtTheEdgesOfTheirWindow) {
    struct Case {
        // Height of the bottom strip, which drives the other two. From 0 to 2, both ends included,
        // the upper strips go back to their starting heights; from 3.5 up, the bottom strip itself
        // wraps. The other cases lie just outside those limits.
        float h;
        bool reset;
        bool wrap;
    } cases[] = {
        {0, true, false},       {2, true, false},      {2.01f, false, false},
        {-0.01f, false, false}, {3.49f, false, false}, {3.5f, false, true},
    };
    for (auto& k : cases) {
        auto e = makeEngine();
        load(*e, "TelaCreditos");
        step(*e);
        auto* c = find<TelaCreditos>(*e);
        // These heights are far from the reset values of -36 and -12.5, so a strip that was reset
        // cannot be mistaken for one that only scrolled.
        c->posY1 = 10;
        c->posY2 = 20;
        c->posY3 = k.h;
        step(*e);
        // Every strip rises by 0.015 after any reset. With the bottom strip at 2, the three end at
        // -35.985, -12.485 and 2.015.
        EXPECT_FLOAT_EQ(c->posY1, (k.reset ? -36.0f : 10.0f) + 0.015f) << "h " << k.h;
        EXPECT_FLOAT_EQ(c->posY2, (k.reset ? -12.5f : 20.0f) + 0.015f) << "h " << k.h;
        EXPECT_FLOAT_EQ(c->posY3, (k.wrap ? -58.5f : k.h) + 0.015f) << "h " << k.h;
        // All three share the x and z of the credits strip.
        const Vec3 d = object(*e, "Strips/Dizeres").node.position();
        for (auto* s : {"Strips/DizerUP", "Strips/DizerBot"}) {
            const Vec3 p = object(*e, s).node.position();
            EXPECT_FLOAT_EQ(p.x, d.x);
            EXPECT_FLOAT_EQ(p.z, d.z);
        }
        EXPECT_FLOAT_EQ(d.y, c->posY1);
    }
}

TEST(Credits, TheCarRocksBetweenItsTwoTurningPointsWithItsWheelsSpinning) {
    auto e = makeEngine();
    load(*e, "TelaCreditos");
    auto* c = find<TelaCreditos>(*e);
    // The car's place and the wheels' rotation are taken before the first frame, so that a single
    // step can show the direction of travel and the spin.
    const float x0 = c->car->position().x;
    const Quat wheel0 = c->rodasF->rotation();
    step(*e);
    EXPECT_LT(c->car->position().x, x0) << "starts towards -x";
    EXPECT_NE(c->rodasF->rotation(), wheel0);
    float lo = 1e9f, hi = -1e9f;
    int turns = 0;
    bool last = c->carVai;
    for (int i = 0; i < 600; ++i) {
        step(*e);
        const float x = c->car->position().x;
        lo = std::min(lo, x);
        hi = std::max(hi, x);
        // Adds one whenever the direction flag differs from the frame before, which counts the
        // turning points passed.
        turns += c->carVai != last;
        last = c->carVai;
    }
    // The car turns only once it has gone past a turning point, so it must overshoot, but by no
    // more than 0.011. The lowest x therefore lies between -8.811 and -8.8, and the highest just
    // above -7.9 in the same way.
    EXPECT_GE(lo, -8.8f - 0.011f);
    EXPECT_LT(lo, -8.8f);
    EXPECT_LE(hi, -7.9f + 0.011f);
    EXPECT_GT(hi, -7.9f);
    EXPECT_GE(turns, 4);
}

TEST(Credits, PicturesFollowTheLanguageFromTheSecondFrame) {
    auto e = makeEngine();
    GameControles::Ingles = false;
    GameControles::musicVol = 0.33f;
    load(*e, "TelaCreditos");
    step(*e);
    // After the first frame the background and text are still English although Portuguese is set,
    // while the buttons below already follow the language. The pictures change in the second
    // frame.
    EXPECT_EQ(textureOf(*e, "Fundo"), "bg_credits_en");
    EXPECT_EQ(textureOf(*e, "Strips/Dizeres"), "credits_text_en");
    EXPECT_FALSE(object(*e, "Buttons/BtBack").activeSelf());
    EXPECT_TRUE(object(*e, "Buttons/BtVoltar").activeSelf());
    step(*e);
    EXPECT_EQ(textureOf(*e, "Fundo"), "bg_credits_pt");
    EXPECT_EQ(textureOf(*e, "Strips/Dizeres"), "credits_text_pt");
    EXPECT_FLOAT_EQ(object(*e, "Credits").audio->volume, 0.33f);
    step(*e);
    click(*e, "Buttons/BtVoltar");
    EXPECT_EQ(e->scene()->name(), "TelaPlay");
}

// ---- text field ---------------------------------------------------------------------------------

TEST(TextField, EditsAreLoggedOnceEachAndTheTextStopsAtTwentyFiveCharacters) {
    auto e = makeEngine();
    load(*e, "TesteGUI");
    auto* t = find<testeGUI>(*e);
    // Pointer heights count from the bottom of the screen and GUI heights from the top, so h - 20
    // is a point 20 below the top edge.
    const float h = e->screenSize().y;
    steps(*e, 3);
    EXPECT_EQ(t->stringToEdit, "Modify me.");
    // Each takeNew call hands over the lines logged since the one before, so an empty result after
    // three idle frames shows that drawing the field does not log.
    EXPECT_TRUE(e->log.takeNew().empty());
    // Click into the field (GUI y from the top), then type.
    untilTapsCount(*e);
    pointerFrame(*e, {200, h - 20}, true);
    pointerFrame(*e, {200, h - 20}, false);
    // Clicking into the field only gives it the keyboard; the text is unchanged, so nothing may be
    // logged yet.
    EXPECT_TRUE(e->log.takeNew().empty());
    e->input.addText("!");
    step(*e);
    EXPECT_EQ(t->stringToEdit, "Modify me.!");
    auto lines = e->log.takeNew();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Text field has changed.");
    steps(*e, 3);
    EXPECT_TRUE(e->log.takeNew().empty());
    e->input.addText("abcdefghijklmnopqrstuvwxyz");
    step(*e);
    // The field holds 11 characters after the exclamation mark, so only 14 of the 26 letters fit,
    // a to n, to make 25. The rest are dropped, and the whole batch counts as one change in the
    // log.
    EXPECT_EQ(t->stringToEdit, "Modify me.!abcdefghijklmn");
    EXPECT_EQ(t->stringToEdit.size(), 25u);
    EXPECT_EQ(e->log.takeNew().size(), 1u);
    e->input.addText("xyz");
    step(*e);
    EXPECT_EQ(t->stringToEdit.size(), 25u);
    EXPECT_TRUE(e->log.takeNew().empty()) << "a full field does not change";
}

// One car everywhere: the intro and the credits drive the race's own car model, and the
// credits strips pass under the title bar instead of over it.
TEST(ScreensLook, IntroAndCreditsShowTheRaceCarAndTheCreditsScrollUnderTheTitle) {
    for (const char* scene : {"TelaIntro", "TelaCreditos"}) {
        auto e = makeEngine();
        load(*e, scene);
        SceneObject& model = object(*e, "Car/Modelo");
        // These parts are looked up by name under the model in both scenes, so renaming one in the
        // car model breaks this check.
        for (const char* part : {"BaseT", "AeroFole", "Helmet", "RodasF", "RodasTD", "RodasTE"})
            EXPECT_NE(model.find(part), nullptr) << scene << " " << part;
    }
    auto e = makeEngine();
    load(*e, "TelaCreditos");
    SceneObject& bar = object(*e, "TitleBar");
    SceneObject& text = object(*e, "Strips/Dizeres");
    Node& cam = object(*e, "Camera").node;
    ASSERT_TRUE(bar.renderer && text.renderer);
    EXPECT_FALSE(bar.renderer->transparent || bar.renderer->overlay) << "drawn first and hiding what passes behind";
    // Compares distances in front of the camera along z: the title bar has to be nearer than the
    // scrolling text to cover it.
    EXPECT_LT(bar.node.position().z - cam.position().z, text.node.position().z - cam.position().z);
    step(*e);
    // The language changes while the screen is already running, and the bar's picture must follow
    // in the next frame.
    GameControles::Ingles = false;
    step(*e);
    EXPECT_EQ(bar.renderer->material.texture->name, "bar_credits_pt");
}

TEST(ResultsPanel, ALostRaceInMphShowsTheMphSignAndMilesOnTheResults) {
    for (bool kmh : {false, true}) {
        auto e = makeEngine();
        TelaOptions::Kmh = kmh;
        TelaOptions::Mph = !kmh;
        load(*e, "PlayCarComum");
        step(*e);
        auto* pista = find<PistaLines>(*e);
        ASSERT_NE(pista, nullptr);
        // Drive a little, then let the day run out with cars still to pass.
        press(*e, Key::W);
        steps(*e, 120);
        release(*e, Key::W);
        // Puts the race at the end of its day by hand: the time left, 0.01 s, is shorter than a
        // frame of 1/60 s, so the test need not play through a whole day.
        pista->cenario = 16;
        pista->timeMudaTempo = 0.01f;
        // Allows up to 480 frames, about 8 s, for the lost race to bring up game over; the assert
        // after the loop tells a timeout from a real change of scene.
        for (int f = 0; f < 60 * 8 && e->scene()->name() != "TelaGameOver"; ++f) step(*e);
        ASSERT_EQ(e->scene()->name(), "TelaGameOver");
        // The results panel picks its signs while running, so the new scene needs a frame before
        // they are read.
        step(*e);
        EXPECT_EQ(textureOf(*e, "Panel/SimbKm"), kmh ? "unit_kmh" : "unit_mph");
        EXPECT_EQ(textureOf(*e, "Panel/SimbKm2"), kmh ? "unit_km" : "unit_mi") << "the distance's unit";
    }
    TelaOptions::Kmh = true;
    TelaOptions::Mph = false;
}
