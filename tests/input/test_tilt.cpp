// Tilt steering: the sensor's reading as a lean of the screen, the lean as steering (dead
// zone, straight as the race begins, full lock), a race steered by a script's tilt lines,
// and the setting on the options screen: kept between runs, offered only with a sensor.
#include "support/TestSupport.hpp"

#include "app/InputScript.hpp"
#include "app/Recorder.hpp"
#include "cars/CarBehaviour.hpp"
#include "input/Tilt.hpp"
#include "options_drive/OptCarBehaviour.hpp"
#include "options_drive/OptPistaLines.hpp"
#include "platform/Kept.hpp"
#include "state/GameControles.hpp"
#include "state/Guardados.hpp"
#include "state/TiltSetting.hpp"
#include "track/PistaLines.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

using namespace ot;

namespace {

// A phone whose screen's right side dips `lean` degrees below level, held up at 50 degrees
// like a wheel, as the device's "up" for a screen turned by `angle`.
Vec3 heldAt(float lean, int angle) {
    const float l = lean / 57.29578f, back = 50 / 57.29578f;
    // In the screen's axes (x right, y up the screen, z out of it).
    const Vec3 screenUp{-std::sin(l), std::cos(l) * std::sin(back), std::cos(l) * std::cos(back)};
    // The screen's right and up in the device's axes, the picture turned counter-clockwise.
    const float a = static_cast<float>(angle) / 57.29578f;
    const Vec3 right{std::cos(a), -std::sin(a), 0}, upScreen{std::sin(a), std::cos(a), 0};
    return right * screenUp.x + upScreen * screenUp.y + Vec3(0, 0, screenUp.z);
}

}  // namespace

TEST(Tilt, TheLeanIsTheScreensWhicheverWayThePhoneIsTurned) {
    struct Case {
        const char* what;
        Vec3 up;
        int angle;
        float lean;
    };
    const Case cases[] = {
        {"upright, level", {0, 1, 0}, 0, 0},
        {"lying flat", {0, 0, 1}, 90, 0},
        {"upright, right edge down 20", heldAt(20, 0), 0, 20},
        {"landscape (picture turned left), right side down 15", heldAt(15, 90), 90, 15},
        {"landscape the other way, right side down 15", heldAt(15, 270), 270, 15},
        {"landscape, left side down 25", heldAt(-25, 90), 90, -25},
        {"upside down, left side down 10", heldAt(-10, 180), 180, -10},
        // The same hold read with the screen turned the other way: the lean flips.
        {"a landscape hold read as the other landscape", heldAt(15, 90), 270, -15},
        {"an angle given as -90 is 270", heldAt(15, 270), -90, 15},
        {"no reading", {0, 0, 0}, 0, 0},
    };
    for (const Case& c : cases) EXPECT_NEAR(leanRight(c.up, c.angle), c.lean, 0.05f) << c.what;

    // A browser's angles: beta about the device's x axis, gamma about its y axis.
    struct Browser {
        float beta, gamma;
        int angle;
        float lean;
    };
    const Browser browser[] = {
        {0, 20, 0, 20},  // flat, upright picture, rolled right
        {0, -20, 180, 20},  // the same, picture upside down
        {15, -60, 90, 15},  // landscape, held up like a wheel, device top raised: right side down
        {15, -60, 270, -15}, {-10, -80, 90, -10},
    };
    for (const Browser& b : browser)
        EXPECT_NEAR(leanRight(upFromOrientation(b.beta, b.gamma), b.angle), b.lean, 0.05f)
            << "beta " << b.beta << " gamma " << b.gamma << " angle " << b.angle;
}

TEST(Tilt, ALeanFromStraightSteersOnAShareOfTheFramesDeadZoneToFullLock) {
    struct Case {
        float straight, lean;
        float share;  // of the frames steered; negative: to the left
    };
    const Case cases[] = {
        {0, 0, 0},      {0, 2.9f, 0},    {0, -3, 0},  // the dead zone
        {0, 15, 0.5f},  {0, -15, -0.5f},  // half way to full lock
        {0, 27, 1},     {0, 40, 1},      {0, -60, -1},  // full lock and past it
        {20, 20, 0},    {20, 35, 0.5f},  {-30, -3, 1},  // straight where the race began
        {10, 12.5f, 0},  // in the dead zone around it
    };
    for (const Case& c : cases) {
        tilt::Steer s;
        EXPECT_EQ(s.frame(c.lean), 0) << "not calibrated: no steering";
        s.calibrate(c.straight);
        for (int i = 0; i < 60; ++i) s.frame(c.lean);  // smoothed in
        int right = 0, left = 0;
        for (int i = 0; i < 120; ++i) {
            const int step = s.frame(c.lean);
            right += step > 0;
            left += step < 0;
        }
        const float share = static_cast<float>(right - left) / 120.0f;
        EXPECT_NEAR(share, c.share, 0.02f) << "straight " << c.straight << ", lean " << c.lean;
        EXPECT_TRUE(right == 0 || left == 0) << "one way only, lean " << c.lean;
    }
    EXPECT_FLOAT_EQ(tilt::command(tilt::kFullLock), 1.0f);
    EXPECT_FLOAT_EQ(tilt::command(-(tilt::kDeadZone + tilt::kFullLock) / 2), -0.5f);

    // Smoothed: one jolt of the hand does not steer at once.
    tilt::Steer s;
    s.calibrate(0);
    EXPECT_EQ(s.frame(8), 0);
    EXPECT_EQ(s.frame(0), 0);
}

TEST(Tilt, ReadingsAreKeptToATenthAndScriptsAndRecordingsCarryThem) {
    Input in;
    EXPECT_FALSE(in.hasTilt());
    in.setTilt(12.34f);
    EXPECT_FLOAT_EQ(in.tilt(), 12.3f);
    in.setTilt(400);
    EXPECT_FLOAT_EQ(in.tilt(), 90.0f);
    in.setTilt(std::nanf(""));
    EXPECT_FLOAT_EQ(in.tilt(), 90.0f) << "no number, no reading";

    const InputScript s = InputScript::parse("0 tilt -12.34\n5 tilt 0\n");
    Input played;
    s.apply(0, played);
    EXPECT_FLOAT_EQ(played.tilt(), -12.3f);
    for (const char* bad : {"0 tilt\n", "0 tilt 91\n", "0 tilt left\n", "0 tilt 1 2\n"})
        EXPECT_THROW(InputScript::parse(bad), std::runtime_error) << bad;
}

namespace {

float carX(Engine& e) { return test::find<CarBehaviour>(e)->car->node.position().x; }

// A race driven straight ahead with the phone held at 5 degrees as it starts, then leaning
// `lean` for half a second: how far the car went across the road meanwhile.
float raceLeaning(float lean, bool tiltOn = true, bool leftArrow = false) {
    auto e = test::makeEngine();  // the settings of a fresh start
    TiltSetting::on = tiltOn;
    test::load(*e, "PlayCarComum");
    auto* pista = test::find<PistaLines>(*e);
    pista->posC = 0;
    e->input.setTilt(5);
    test::press(*e, Key::W);
    test::steps(*e, 30);
    const float before = carX(*e);
    e->input.setTilt(lean);
    if (leftArrow) e->input.touchEvent(7, TouchPhase::Began, {20, 20});
    test::steps(*e, 30);
    return carX(*e) - before;
}

}  // namespace

TEST(Tilt, ALeaningPhoneSteersTheRaceWithTheSettingOnAndTheArrowsStillSteer) {
    EXPECT_NEAR(raceLeaning(30, false), 0, 1e-4f) << "off: a lean steers nothing";
    const float right = raceLeaning(30), half = raceLeaning(20), left = raceLeaning(-25);
    EXPECT_GT(right, 0.5f);
    EXPECT_GT(half, 0.2f);
    EXPECT_LT(half, right);
    EXPECT_LT(left, -0.5f);
    EXPECT_NEAR(raceLeaning(7), 0, 1e-4f) << "within the dead zone of where the race began";
    EXPECT_LT(raceLeaning(30, true, true), -0.5f) << "a finger on the left arrow says more than the lean";
    GameControles::resetDefaults();
    EXPECT_FALSE(TiltSetting::on) << "off by default";
}

// The options screen's test drive tries it out: straight as the setting comes on.
TEST(Tilt, TheTestDriveSteersByALeanFromWhereThePhoneWasAsTheSettingCameOn) {
    const auto drive = [](bool on, float lean) {
        auto e = test::makeEngine();
        TiltSetting::on = on;
        test::load(*e, "TelaOptions");
        e->input.setTilt(-10);
        test::press(*e, Key::W);
        test::steps(*e, 30);
        auto* car = test::find<OptCarBehaviour>(*e);
        const float before = car->car->node.position().x;
        e->input.setTilt(lean);
        test::steps(*e, 20);
        return car->car->node.position().x - before;
    };
    EXPECT_NEAR(drive(false, 20), 0, 1e-3f);
    EXPECT_NEAR(drive(true, -8), 0, 1e-3f) << "within the dead zone of -10";
    EXPECT_GT(drive(true, 20), 0.3f);
    EXPECT_LT(drive(true, -40), -0.3f);
    GameControles::resetDefaults();
}

// The headless driver end to end: the setting from the profile, the lean from the script;
// a recording of the run replays it to the same place (a board verifies runs so).
TEST(Tilt, AHeadlessRaceSteeredByAScriptsTiltLinesMovesTheCarAndReplaysAlike) {
    test::TempFolder dir;
    {
        std::ofstream(dir / "settings.json") << R"({"format": 1, "tiltSteering": true})";
        std::ofstream(dir / "in.txt") << "0 tilt 5\n1 key W down\n60 tilt 25\n90 tilt 17.5\n";
    }
    const std::string bin = std::string(OT_BINARY_DIR) + "/overtake --headless ";
    const auto carXs = [&](const std::string& args) {
        const std::string out = dir / "dump.txt";
        EXPECT_EQ(std::system((bin + args + " >" + out + " 2>&1").c_str()), 0) << args;
        std::ifstream f(out);
        std::string line;
        std::vector<float> xs;
        while (std::getline(f, line)) {
            const auto d = nlohmann::json::parse(line, nullptr, false);
            if (d.is_discarded()) continue;
            for (const auto& o : d["objects"])
                if (o["path"] == "Car") xs.push_back(o["position"][0].get<float>());
        }
        return xs;
    };
    const std::vector<float> xs = carXs("--scene PlayCarComum --frames 121 --input " + (dir / "in.txt") +
                                        " --profile " + dir.path() + " --dump 59,120 --record " + (dir / "run.rec"));
    ASSERT_EQ(xs.size(), 2u);
    EXPECT_NEAR(xs[0], 0, 1e-3f);
    EXPECT_GT(xs[1], 1.0f) << "leaning right of where the race began steers right";
    const std::vector<float> again = carXs("--replay " + (dir / "run.rec") + " --dump 59,120");
    EXPECT_EQ(again, xs) << "the recording carries the leans";
}

// A recording that begins while the phone already leans (the day's race starts mid-session)
// starts from that reading.
TEST(Tilt, ARecordingBegunMidSessionStartsFromTheLeanAlreadyRead) {
    auto e = test::makeEngine();
    e->input.setTilt(-7.5f);
    Recorder rec;
    rec.openInMemory(*e, SessionHeader{"0", 1, "PlayCarComum", ""});
    test::steps(*e, 2);
    e->input.setTilt(-7.5f);  // no change, nothing new to write
    test::step(*e);
    const std::string text = rec.takeText();
    EXPECT_NE(text.find("0 tilt -7.5\n"), std::string::npos) << text;
    EXPECT_EQ(text.find(" tilt ", text.find("0 tilt") + 6), std::string::npos) << "once: " << text;
}

namespace {

const GuiRecord* tiltToggle(Engine& e) {
    for (const GuiRecord& r : e.gui.records())
        if (r.kind == "toggle" && (r.picture == OptPistaLines::tiltText(0) || r.picture == OptPistaLines::tiltText(1)))
            return &r;
    return nullptr;
}

}  // namespace

TEST(Tilt, TheOptionsOfferItOnlyWithASensorAndATapOnItIsKeptForTheNextRun) {
    test::TempFolder dir;
    {
        auto e = test::makeEngine();
        e->kept.open(std::make_unique<FolderStore>(dir.path(), dir.path()), &e->log);
        guardados::load(*e);
        test::load(*e, "TelaOptions");
        test::steps(*e, 2);
        EXPECT_EQ(tiltToggle(*e), nullptr) << "no sensor, no tilt steering";
        EXPECT_EQ(e->input.tiltAskAt.w, 0.0f);
        e->input.tiltSensor = true;
        test::steps(*e, 2);
        const GuiRecord* t = tiltToggle(*e);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->value, "false") << "off by default";
        EXPECT_TRUE(e->input.tiltAskAt == t->hit) << "where a browser would ask for the sensor";
        const Rect hit = t->hit;
        test::untilTapsCount(*e);
        const float h = e->screenSize().y;
        e->input.setPointer({hit.x + hit.w / 2, h - (hit.y + hit.h / 2)});
        test::step(*e);
        e->input.setPointerButton(true);
        test::step(*e);
        e->input.setPointerButton(false);
        test::steps(*e, 2);
        ASSERT_TRUE(TiltSetting::on);
        EXPECT_EQ(e->input.tiltAskAt.w, 0.0f) << "on: nothing left to ask";
        // Refused by the browser: off again, and the row says why for a while.
        TiltSetting::refused();
        test::steps(*e, 2);
        EXPECT_FALSE(TiltSetting::on);
        bool said = false;
        for (const GuiRecord& r : e->gui.records()) said = said || r.picture == OptPistaLines::tiltText(0, true);
        EXPECT_TRUE(said);
        test::steps(*e, static_cast<int>(TiltSetting::kRefusedNoteSeconds * 60) + 2);
        EXPECT_NE(tiltToggle(*e), nullptr) << "then its own words again";
        TiltSetting::on = true;
        e->keepNow();
    }
    GameControles::resetDefaults();
    ASSERT_FALSE(TiltSetting::on);
    auto e = test::makeEngine();
    e->kept.open(std::make_unique<FolderStore>(dir.path(), dir.path()), &e->log);
    guardados::load(*e);
    EXPECT_TRUE(TiltSetting::on) << "kept in settings.json";
    GameControles::resetDefaults();
}
