// The game-over screen after a race: labelled rows, each with the best as it stood before the
// race and a badge when the race beat it, and a way straight into the next race that no
// quick tap can mistake for the way out.
#include "ScreenTest.hpp"

#include "platform/GuiFit.hpp"
#include "screens/TelaOptions.hpp"
#include "state/GameControles.hpp"
#include "state/Recordes.hpp"

using namespace ot;
using namespace ot::test;
using namespace screens_test;

namespace {
// The number a row of res_dig digit nodes shows, units node first in the scene.
int shown(Engine& e, const std::string& row, int n) {
    int v = 0;
    for (int i = n - 1; i >= 0; --i) {
        const std::string t = textureOf(e, "Panel/" + row + std::to_string(i));
        v = v * 10 + (t.rfind("res_dig_", 0) == 0 ? std::stoi(t.substr(8)) : -1000);
    }
    return v;
}

bool visible(Engine& e, const std::string& path) { return object(e, path).renderer->enabled; }
}  // namespace

TEST(GameOverRows, EveryRowShowsTheBestBeforeTheRaceAndABadgeWhereTheRaceBeatIt) {
    struct Case {
        const char* what;
        int bestDistance, bestDay, bestSpeed;
        bool bestInKmh;
        int distance, fase, speed;  // the race's results (fase: the day after the lost one)
        bool kmh;  // the unit shown now
        int shownBestSpeed;
        bool newDistance, newSpeed, newDay;
    } cases[] = {
        {"a first race beats every empty record", 0, 0, 0, true, 250, 3, 180, true, 0, true, true, true},
        {"distance and day, not the speed", 987, 2, 301, true, 1234, 5, 276, true, 301, true, false, true},
        {"the speed only, kept in km/h, shown in mph", 5000, 9, 300, true, 40, 2, 190, false, 186, false, true, false},
        {"nothing beaten, nothing equalled counts", 1234, 4, 276, true, 1234, 5, 276, true, 276, false, false, false},
    };
    for (const Case& c : cases) {
        auto e = makeEngine();
        Recordes::distancia = c.bestDistance;
        Recordes::dia = c.bestDay;
        Recordes::velocidade = c.bestSpeed;
        Recordes::velocidadeKmh = c.bestInKmh;
        GameControles::pontos = c.distance;
        GameControles::fase = c.fase;
        GameControles::maxKmh = c.speed;
        Recordes::maxKmhEmKmh = c.kmh;
        TelaOptions::Kmh = c.kmh;
        TelaOptions::Mph = !c.kmh;
        load(*e, "TelaGameOver");
        step(*e);
        EXPECT_EQ(shown(*e, "Kms", 5), c.distance) << c.what;
        EXPECT_EQ(shown(*e, "MelhorKms", 5), c.bestDistance) << c.what << ": the best before the race";
        EXPECT_EQ(shown(*e, "Kmh", 3), c.speed) << c.what;
        EXPECT_EQ(shown(*e, "MelhorVelo", 3), c.shownBestSpeed) << c.what;
        EXPECT_EQ(shown(*e, "DiaCorrida", 2), c.fase - 1) << c.what << ": the day the race was lost on";
        EXPECT_EQ(shown(*e, "MelhorDias", 2), c.bestDay) << c.what;
        EXPECT_EQ(visible(*e, "Panel/NovoRecorde"), c.newDistance) << c.what;
        EXPECT_EQ(visible(*e, "Panel/NovoVelo"), c.newSpeed) << c.what;
        EXPECT_EQ(visible(*e, "Panel/NovoDia"), c.newDay) << c.what;
        EXPECT_EQ(textureOf(*e, "Panel/SimbKm2"), c.kmh ? "unit_km" : "unit_mi") << c.what;
    }
    TelaOptions::Kmh = true;
    TelaOptions::Mph = false;
    GameControles::resetDefaults();
    Recordes::resetDefaults();
}

TEST(GameOverRows, EveryRowIsLabelledInThePlayersLanguage) {
    for (bool english : {true, false}) {
        auto e = makeEngine();
        GameControles::Ingles = english;
        GameControles::Portugues = !english;
        Recordes::resetDefaults();
        GameControles::pontos = 10;  // beats the empty records: the badges speak the language too
        GameControles::fase = 2;
        load(*e, "TelaGameOver");
        step(*e);
        const std::string l = english ? "_en" : "_pt";
        EXPECT_EQ(textureOf(*e, "Panel/CapDistancia"), "go_row_distance" + l);
        EXPECT_EQ(textureOf(*e, "Panel/MaxVelo"), english ? "go_maxspeed_0" : "go_maxspeed_1");
        EXPECT_EQ(textureOf(*e, "Panel/CapDia"), "go_row_day" + l);
        EXPECT_EQ(textureOf(*e, "Panel/CapBandeiras"), "go_row_flags" + l);
        EXPECT_EQ(textureOf(*e, "Panel/CapRestantes"), "go_row_left" + l);
        for (const char* best : {"CapMelhorKms", "CapMelhorVelo", "CapMelhorDias"})
            EXPECT_EQ(textureOf(*e, std::string("Panel/") + best), "go_best" + l);
        EXPECT_EQ(textureOf(*e, "Panel/NovoRecorde"), "rec_new" + l);
        EXPECT_EQ(textureOf(*e, "Panel/NovoDia"), "rec_new" + l);
    }
    GameControles::resetDefaults();
    Recordes::resetDefaults();
}

// PLAY AGAIN loads the race by a click, by the keys and by a pad; the leaving variant, which
// follows no race, offers none.
TEST(GameOverButtons, PlayAgainStartsTheNextRaceByPointerKeysOrPad) {
    struct Case {
        const char* how;
        bool english;
        const char* button;
    } cases[] = {
        {"pointer", true, "Buttons/BtAgain"}, {"keys", false, "Buttons/BtDeNovo"}, {"pad", true, "Buttons/BtAgain"}};
    for (const Case& c : cases) {
        auto e = makeEngine();
        GameControles::Ingles = c.english;
        GameControles::Portugues = !c.english;
        load(*e, "TelaGameOver");
        steps(*e, 30);  // past any guard against the taps that brought the screen up
        ASSERT_TRUE(object(*e, c.button).activeSelf()) << c.how;
        const std::string how = c.how;
        if (how == "pointer") {
            click(*e, c.button);
        } else {
            // The first press shows the highlight on the first button, the next one presses it.
            const Key k = how == "pad" ? Key::PadA : Key::Return;
            for (int i = 0; i < 2 && e->scene()->name() == "TelaGameOver"; ++i) {
                press(*e, k);
                step(*e);
                release(*e, k);
                step(*e);
            }
        }
        EXPECT_EQ(e->scene()->name(), "PlayCarComum") << c.how;
    }
    for (bool english : {true, false}) {
        auto e = makeEngine();
        GameControles::Ingles = english;
        GameControles::Portugues = !english;
        GameControles::sairGame = true;
        load(*e, "TelaGameOver");
        step(*e);
        EXPECT_FALSE(object(*e, "Buttons/BtAgain").activeSelf());
        EXPECT_FALSE(object(*e, "Buttons/BtDeNovo").activeSelf());
    }
    GameControles::resetDefaults();
}

// A second tap on MAIN MENU lands on the menu that it brings up: never on the menu's EXIT,
// on any screen the game is held on.
TEST(GameOverButtons, MainMenuLiesClearOfTheMenusExitOnEveryScreen) {
    struct Device {
        int w, h;
        float dpi;
    } devices[] = {{1280, 720, 96}, {2400, 1080, 404.9f}, {1080, 2400, 404.9f}, {1024, 768, 132}, {800, 480, 233.2f}};
    for (const Device& d : devices)
        for (bool english : {true, false}) {
            GameControles::Ingles = english;
            GameControles::Portugues = !english;
            const auto rectOf = [&](const char* scene, const char* button) {
                auto e = makeEngine(1, d.w, d.h);
                e->setDpi(d.dpi);
                load(*e, scene);
                steps(*e, 3);
                Rect r{};
                EXPECT_TRUE(screenRectOf(*e->scene(), object(*e, button), e->screenSize(), r)) << button;
                return r;
            };
            const Rect menu = rectOf("TelaGameOver", english ? "Buttons/BtMain" : "Buttons/BtMenu");
            const Rect exit = rectOf("TelaPlay", english ? "Buttons/BtExit" : "Buttons/BtSair");
            const bool apart = menu.x + menu.w <= exit.x || exit.x + exit.w <= menu.x || menu.y + menu.h <= exit.y ||
                               exit.y + exit.h <= menu.y;
            EXPECT_TRUE(apart) << d.w << "x" << d.h << (english ? " en" : " pt") << ": MAIN MENU at " << menu.x << ","
                               << menu.y << " " << menu.w << "x" << menu.h << ", the menu's EXIT at " << exit.x << ","
                               << exit.y << " " << exit.w << "x" << exit.h;
        }
    GameControles::resetDefaults();
}
