// The day's race from the game's side: the date's seed, the names a board keeps, a run
// recorded in memory and kept until a board has it, its submission, the board's answer,
// a run from the board shown in the race until the player gives any input, and the name
// the runs go under, reached by keys and pads.
#include "support/TestSupport.hpp"

#include "app/Host.hpp"
#include "app/daily/DailyHost.hpp"
#include "platform/Engine.hpp"
#include "platform/Gui.hpp"
#include "platform/Kept.hpp"
#include "state/DailyState.hpp"
#include "state/DemoState.hpp"
#include "state/GameControles.hpp"
#include "state/Guardados.hpp"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <deque>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

using namespace ot;
using json = nlohmann::json;

TEST(DailyRace, EachDateHasOneSeedAndNamesAreKeptAsPlainShortText) {
    EXPECT_EQ(DailyState::seedFor("2027-01-03"), DailyState::seedFor("2027-01-03"));
    EXPECT_NE(DailyState::seedFor("2027-01-03"), DailyState::seedFor("2027-01-04"));
    EXPECT_NE(DailyState::seedFor("2027-01-03"), 0u);
    EXPECT_EQ(DailyState::utcDate(0), "1970-01-01");
    EXPECT_EQ(DailyState::utcDate(1798761599), "2026-12-31");  // one second before a new year, UTC
    const struct {
        const char* in;
        const char* out;
    } names[] = {
        {"  Ana  ", "Ana"},
        {"Jo\xC3\xA3o", "Jo\xC3\xA3o"},  // accents the font draws stay
        {"<b>Bold</b> & co", "bBold/b  co"},  // what a page could read as markup goes
        {"a\tb\nc\x01", "abc"},  // control characters go
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOP"},  // at most 16 characters
        {"\xE2\x98\x83 snow", "snow"},  // what the font cannot draw goes
        {"\xC3", ""},  // a cut character
    };
    for (auto& n : names) EXPECT_EQ(DailyState::cleanName(n.in), n.out) << n.in;
}

namespace {

// A board in the test: answers each request at the next poll, as a real one would later.
class FakeBoard final : public BoardLink {
public:
    struct Seen {
        std::string method, path, body;
    };
    std::vector<Seen> seen;
    std::string recording;  // what was submitted, served back for watching
    std::string topName = "Ana <b>";

    void request(const std::string& method, const std::string& path, const std::string& body, Done done) override {
        seen.push_back({method, path, body});
        queue_.push_back({method, path, body, std::move(done)});
    }
    void poll() override {
        auto q = std::move(queue_);
        queue_.clear();
        for (auto& r : q) r.done(answer(r.method, r.path, r.body));
    }
    int inFlight() const override { return static_cast<int>(queue_.size()); }

private:
    struct Req {
        std::string method, path, body;
        Done done;
    };
    BoardReply answer(const std::string& method, const std::string& path, const std::string& body) {
        if (method == "POST" && path == "/api/runs") {
            recording = json::parse(body)["recording"].get<std::string>();
            return {201, R"({"status": "accepted", "run": {"id": 7, "rank": 1, "distance": 42}, "count": 1})", {}};
        }
        if (path == "/api/today") return {200, R"({"date": "2027-01-03", "seed": 1})", {}};
        if (path.rfind("/api/board", 0) == 0)
            return {200,
                    json{{"count", 1},
                         {"best", {{"rank", 1}}},
                         {"top", {{{"rank", 1}, {"name", topName}, {"distance", 42}, {"day", 1}, {"id", 7}}}}}
                        .dump(),
                    {}};
        if (path == "/api/runs/7/recording") return {200, recording, {}};
        return {404, R"({"error": "no such thing"})", {}};
    }
    std::deque<Req> queue_;
};

void frames(Host& host, int n) {
    for (int i = 0; i < n; ++i) host.gameFrame(1.0f / 60.0f, false);
}

}  // namespace

TEST(DailyRace, ARunIsRecordedSubmittedRankedAndShownBackUntilTheFirstKey) {
    GameControles::resetDefaults();
    auto e = test::makeEngine();
    Host host(*e);
    auto board = std::make_unique<FakeBoard>();
    FakeBoard& fake = *board;
    DailyHost daily(*e, std::move(board));
    daily.now = [] { return std::int64_t{1798934400}; };  // 2027-01-03
    host.beforeGameFrame = [&] { daily.beforeGameFrame(host); };
    e->loadSceneNow("TelaBoard");
    frames(host, 5);
    ASSERT_EQ(DailyState::board, DailyState::Board::Ready);
    ASSERT_EQ(DailyState::top.size(), 1u);
    EXPECT_EQ(DailyState::top[0].name, "Ana b") << "shown without what a page reads as markup";
    EXPECT_EQ(DailyState::date, "2027-01-03");

    // The race: throttle held for five seconds, then given up.
    DailyState::playerName = "Bea";
    DailyState::ask = DailyState::Ask::Race;
    host.events.setKey(Key::W, true);
    frames(host, 300);
    ASSERT_EQ(e->scene()->name(), "PlayCarComum");
    EXPECT_TRUE(DailyState::racing);
    const int driven = GameControles::pontos;
    EXPECT_GT(driven, 0);
    host.events.setKey(Key::W, false);
    e->requestScene("TelaPlay");
    frames(host, 2);
    EXPECT_EQ(e->scene()->name(), "TelaBoard") << "a day's race ends on its board";
    frames(host, 3);
    EXPECT_EQ(DailyState::run, DailyState::Run::Accepted);
    EXPECT_EQ(DailyState::myRank, 1);
    ASSERT_FALSE(fake.recording.empty());
    EXPECT_NE(fake.recording.find("0 seed " + std::to_string(DailyState::seedFor("2027-01-03")) + "\n"),
              std::string::npos);
    EXPECT_NE(fake.recording.find("0 scene PlayCarComum\n"), std::string::npos);
    const auto post = std::find_if(fake.seen.begin(), fake.seen.end(), [](auto& s) { return s.method == "POST"; });
    ASSERT_NE(post, fake.seen.end());
    EXPECT_EQ(json::parse(post->body)["name"], "Bea");
    EXPECT_EQ(json::parse(post->body)["date"], "2027-01-03");
    const json claim = json::parse(post->body)["claim"];
    EXPECT_EQ(claim["distance"], GameControles::pontos) << claim.dump();
    EXPECT_EQ(claim["day"], 1);
    EXPECT_GT(claim["timeMs"].get<long>(), 4000);

    // Shown from the board: the same race, frame for frame, under the player's eyes.
    const int ended = GameControles::pontos;
    GameControles::musicVol = 0.1f;  // the player's own setting, changed after the run
    DailyState::watchId = "7";
    DailyState::ask = DailyState::Ask::Watch;
    frames(host, 2);
    ASSERT_TRUE(DailyState::watching);
    EXPECT_TRUE(DemoState::notThePlayers()) << "a shown run never counts as the player's race (records)";
    ASSERT_EQ(e->scene()->name(), "PlayCarComum");
    EXPECT_FLOAT_EQ(GameControles::musicVol, 0.52f) << "the run plays with the settings it was driven with";
    frames(host, 299);
    EXPECT_EQ(GameControles::pontos, driven) << "the shown run drives as the run did";
    EXPECT_TRUE(test::object(*e, "CamMan/Camera/ReplaySign").renderer->enabled);
    host.events.setKey(Key::Return, true);
    frames(host, 1);
    EXPECT_FALSE(DailyState::watching);
    EXPECT_EQ(e->scene()->name(), "TelaBoard");
    EXPECT_FLOAT_EQ(GameControles::musicVol, 0.1f) << "the player's settings come back";
    EXPECT_EQ(GameControles::pontos, ended) << "a shown run leaves the player's results alone";

    // PLAY AGAIN after a day's race (the game-over screen loads the race): the day's road again.
    DailyState::justEnded = true;
    e->requestScene("PlayCarComum");
    frames(host, 2);
    EXPECT_TRUE(DailyState::racing);
    EXPECT_EQ(e->scene()->name(), "PlayCarComum");
    GameControles::resetDefaults();
}

TEST(DailyRace, WithoutABoardTheRunIsKeptAndReplaysToTheSameDistance) {
    char dir[] = "/tmp/ot-daily-XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    const std::string bin = std::string(OT_BINARY_DIR) + "/overtake";
    // From the board screen: RACE TODAY'S ROAD (the upper left button), a little throttle to
    // start the day's clock, and the day runs out: the race is lost and the run is whole.
    const std::string script = std::string(dir) + "/input.txt";
    std::ofstream(script) << "30 pointer 400 457 down\n31 pointer 400 457 up\n60 key W down\n120 key W up\n";
    const std::string run = bin + " --headless --profile " + dir + " --scene TelaBoard --frames 15500 --input " +
                            script + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(run.c_str()), 0);
    std::ifstream kept(std::string(dir) + "/" + DailyHost::kPendingFile);
    ASSERT_TRUE(kept.good()) << "the run waits for a board";
    const json j = json::parse(kept);
    EXPECT_EQ(j["date"], DailyState::today());
    const long distance = j["distance"].get<long>();
    EXPECT_GT(distance, 0);
    EXPECT_EQ(j["claim"]["day"], 1) << "the day the run was lost on";
    const std::string rec = std::string(dir) + "/run.rec";
    std::ofstream(rec) << j["recording"].get<std::string>();
    FILE* p = popen((bin + " --headless --replay " + rec + " --dump last 2>/dev/null").c_str(), "r");
    ASSERT_TRUE(p);
    std::string out;
    char buf[65536];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    EXPECT_EQ(pclose(p), 0);
    const json last = json::parse(out.substr(0, out.find('\n')));
    EXPECT_EQ(last["globals"]["pontos"].get<long>(), distance) << "a board replaying the run finds what it drove";
    std::system((std::string("rm -rf ") + dir).c_str());
}

namespace {

const GuiRecord* recordOf(Engine& e, const std::string& kind, const std::string& picture = {}) {
    for (const GuiRecord& r : e.gui.records())
        if (r.kind == kind && (picture.empty() || r.picture == picture)) return &r;
    return nullptr;
}

}  // namespace

TEST(DailyRace, KeysAndAPadReachTheNameOnTheBoardAndTheNameIsKept) {
    GameControles::resetDefaults();
    test::TempFolder dir;
    auto e = test::makeEngine();
    e->openKept(std::make_unique<FolderStore>(dir.path(), dir.path()));
    Host host(*e);
    e->loadSceneNow("TelaBoard");
    frames(host, 30);
    auto tap = [&](Key k, const std::string& typed = {}) {
        host.events.setKey(k, true);
        if (!typed.empty()) host.events.addText(typed);
        frames(host, 1);
        host.events.setKey(k, false);
        frames(host, 1);
    };
    auto shown = [&] {
        const GuiRecord* f = recordOf(*e, "textfield");
        return f ? f->value : std::string("(no field)");
    };
    auto kept = [&] {
        e->kept.flush();
        std::ifstream in(dir / guardados::kSettings);
        const json j = json::parse(in, nullptr, false);
        return j.is_object() && j.contains("name") ? j["name"].get<std::string>() : std::string("(none)");
    };

    // Keys: RACE TODAY'S ROAD, BACK, then the name, which takes the keys at once.
    for (int i = 0; i < 3; ++i) tap(Key::Down);
    ASSERT_TRUE(e->gui.typing()) << "focus " << e->gui.focus();
    tap(Key::P, "P");  // P is bound to Escape too
    host.events.addText("ia <b>");
    frames(host, 1);
    tap(Key::Return);
    EXPECT_FALSE(e->gui.typing());
    EXPECT_EQ(DailyState::playerName, "Pia b") << "cleaned as the board cleans it";
    EXPECT_EQ(shown(), "Pia b") << "once left, the field shows the name the runs go under";
    EXPECT_EQ(kept(), "Pia b");
    tap(Key::Return);
    host.events.addText("x");
    frames(host, 1);
    tap(Key::Escape);
    frames(host, 30);
    EXPECT_EQ(e->scene()->name(), "TelaBoard") << "Escape in the field leaves the field, not the screen";
    EXPECT_EQ(DailyState::playerName, "Pia b");

    // A pad: A edits it in place, up turns the first letter, right to the slot after the name.
    tap(Key::PadA);
    ASSERT_TRUE(e->gui.typing());
    tap(Key::PadUp);
    for (int i = 0; i < 5; ++i) tap(Key::PadRight);
    tap(Key::PadUp);
    EXPECT_EQ(shown(), "Qia bA");
    EXPECT_EQ(DailyState::playerName, "Pia b") << "kept only once A confirms";
    tap(Key::PadA);
    EXPECT_FALSE(e->gui.typing());
    EXPECT_EQ(kept(), "Qia bA");
    tap(Key::PadA);
    tap(Key::PadDown);
    tap(Key::PadB);
    frames(host, 30);
    EXPECT_EQ(e->scene()->name(), "TelaBoard") << "B gives the edit up, not the screen";
    EXPECT_EQ(kept(), "Qia bA");
    tap(Key::PadB);
    frames(host, 2);
    EXPECT_EQ(e->scene()->name(), "TelaPlay") << "out of the field, B goes back";
    GameControles::resetDefaults();
}

TEST(DailyRace, AWatchedRunOfATouchDriverShowsNoTouchControlsYetPlaysItsTaps) {
    GameControles::resetDefaults();
    auto e = test::makeEngine();
    Host host(*e);
    DailyHost daily(*e, std::make_unique<FakeBoard>());
    daily.now = [] { return std::int64_t{1798934400}; };
    host.beforeGameFrame = [&] { daily.beforeGameFrame(host); };
    e->loadSceneNow("TelaBoard");
    frames(host, 5);
    DailyState::ask = DailyState::Ask::Race;
    frames(host, 2);
    ASSERT_TRUE(DailyState::racing);
    const char* arrows[] = {"SetaCima", "SetaBaixo", "SetaDir", "SetaEsq"};
    auto arrowsDrawn = [&] {
        int n = 0;
        for (const char* a : arrows) {
            Renderer* r = test::object(*e, std::string("CamMan/Camera/Touch/") + a).renderer.get();
            if (r && r->enabled && r->material.texture && r->material.texture->name != "blank") ++n;
        }
        return n;
    };

    // A finger on the throttle (the region right of the middle), then a tap on the pause button.
    host.events.touchEvent(1, TouchPhase::Began, {940, 150});
    frames(host, 200);
    host.events.touchEvent(1, TouchPhase::Ended, {940, 150});
    frames(host, 5);
    EXPECT_EQ(arrowsDrawn(), 4) << "the player's own touch race shows its arrows";
    const GuiRecord* pause = recordOf(*e, "button", "gui_pause");
    ASSERT_TRUE(pause) << "a touch race shows its pause button";
    const Vec2 at{pause->hit.x + pause->hit.w / 2, 720 - (pause->hit.y + pause->hit.h / 2)};
    host.events.touchEvent(2, TouchPhase::Began, at);
    frames(host, 2);
    host.events.touchEvent(2, TouchPhase::Ended, at);
    frames(host, 2);
    ASSERT_TRUE(GameControles::gamePausado);
    const int driven = GameControles::pontos;
    EXPECT_GT(driven, 0);
    e->requestScene("TelaPlay");  // MAIN MENU
    frames(host, 5);
    ASSERT_EQ(DailyState::run, DailyState::Run::Accepted);

    DailyState::watchId = "7";
    DailyState::ask = DailyState::Ask::Watch;
    frames(host, 2);
    ASSERT_TRUE(DailyState::watching);
    bool pausedInTheWatch = false, pauseDrawn = false;
    int arrowFrames = 0, frame = 0, watched = 0;
    for (; DailyState::watching && frame < 400; ++frame) {
        frames(host, 1);
        if (!DailyState::watching) break;
        arrowFrames += arrowsDrawn() > 0;
        pauseDrawn |= recordOf(*e, "button", "gui_pause") != nullptr;
        pausedInTheWatch |= GameControles::gamePausado;
        watched = GameControles::pontos;
    }
    EXPECT_GT(frame, 200);
    EXPECT_EQ(arrowFrames, 0) << "a watched run draws no touch arrows";
    EXPECT_FALSE(pauseDrawn) << "nor the pause button";
    EXPECT_TRUE(pausedInTheWatch) << "its driver's tap on the unseen pause button still pauses, as it did";
    EXPECT_EQ(watched, driven) << "the fingers drove it as they did";
    GameControles::resetDefaults();
}

// A long name from the board keeps to one line of its row on the smallest phone, cut with
// "..." (a letter of two bytes is never split), and a short one is shown whole.
TEST(DailyRace, TheBoardsRowsShowALongNameOnOneLine) {
    GameControles::resetDefaults();
    auto e = test::makeEngine(1, 800, 480);
    e->setDpi(233.2f);
    DailyState::top.push_back({1, "\xC3\x89lodie Marchetti", 4321, 3, 90, "a"});
    DailyState::top.push_back({2, "Ana", 1234, 1, 20, "b"});
    Host host(*e);
    e->loadSceneNow("TelaBoard");
    frames(host, 30);
    const GuiRecord* longName = nullptr;
    const GuiRecord* shortName = nullptr;
    for (const GuiRecord& g : e->gui.records()) {
        if (g.kind != "label") continue;
        if (g.picture.rfind("\xC3\x89", 0) == 0) longName = &g;
        if (g.picture == "Ana") shortName = &g;
    }
    ASSERT_TRUE(longName && shortName);
    EXPECT_LT(longName->picture.size(), DailyState::top[0].name.size());
    EXPECT_EQ(longName->picture.substr(longName->picture.size() - 3), "...");
    EXPECT_LE(longName->words.w, longName->rect.w);
    EXPECT_LT(longName->words.h, longName->textPx * 3) << "one line";
    DailyState::top.clear();
}
