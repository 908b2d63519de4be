#include "app/daily/DailyHost.hpp"

#include "app/Host.hpp"
#include "autopilot/Demo.hpp"
#include "platform/Engine.hpp"
#include "state/DailyState.hpp"
#include "state/GameControles.hpp"
#include "state/Guardados.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <ctime>
#include <thread>

namespace ot {

using json = nlohmann::json;

namespace {

std::string urlEncode(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : s) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// A board's JSON answer, or an empty object when it is not one.
json parsed(const std::string& body) {
    json j = json::parse(body, nullptr, false);
    return j.is_object() ? j : json::object();
}

template <class T> T field(const json& j, const char* name, T fallback) {
    auto it = j.find(name);
    if (it == j.end()) return fallback;
    if constexpr (std::is_same_v<T, std::string>) {
        if (it->is_string()) return it->get<std::string>();
        if (it->is_number_integer()) return std::to_string(it->get<long long>());
        return fallback;
    } else {
        return it->is_number() ? it->get<T>() : fallback;
    }
}

std::string refusalOf(const BoardReply& r) {
    const json j = parsed(r.body);
    std::string why = field<std::string>(j, "message", "");
    if (why.empty()) why = field<std::string>(j, "error", "");
    if (why.empty()) why = "the board refused the run (" + std::to_string(r.status) + ")";
    return DailyState::cleanName(why.substr(0, 200)).empty() ? "refused" : why.substr(0, 200);
}

}  // namespace

DailyHost::DailyHost(Engine& engine, std::unique_ptr<BoardLink> link) : engine_(engine), link_(std::move(link)) {
    now = [] { return static_cast<std::int64_t>(std::time(nullptr)); };
    DailyState::board = link_ ? DailyState::Board::Loading : DailyState::Board::NoBoard;
    // A run that no board has acknowledged yet waits from the last session.
    if (engine_.kept.isOpen() && engine_.kept.store()) {
        std::string text, error;
        if (engine_.kept.store()->read(KeptPlace::Data, kPendingFile, text, error) == KeptStore::Read::Ok) {
            engine_.kept.remember(KeptPlace::Data, kPendingFile, text);
            const json j = parsed(text);
            if (j.contains("recording")) DailyState::run = DailyState::Run::Pending;
        }
    }
}

DailyHost::~DailyHost() { shutdown(); }

std::string DailyHost::today() const { return DailyState::utcDate(now()); }

void DailyHost::shutdown() {
    if (DailyState::watching) endWatch(false);
    // A race the game closed on has not ended: no board would take it.
    if (recording_) {
        recorder_.takeText();
        recording_ = false;
        DailyState::racing = false;
    }
    // A run on its way to the board gets a moment to arrive (else it waits for the next
    // start, kept).
    if (link_) awaitAnswers(3000);
    host_ = nullptr;
}

void DailyHost::awaitAnswers(int ms) {
    // Answers may ask again (a run accepted asks for the board): until nothing is out.
    for (int waited = 0; waited < ms && link_->inFlight() > 0; waited += 5) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        link_->poll();
    }
}

// [SECTION] Each frame

bool DailyHost::playerWantsOut() const {
    if (!host_) return false;
    for (const InputEvent& e : host_->events.pending()) {
        switch (e.kind) {
            case InputEvent::KeyEv:
            case InputEvent::Button: if (e.down) return true; break;
            case InputEvent::TouchEv: if (e.phase == TouchPhase::Began) return true; break;
            default: break;
        }
    }
    return false;
}

void DailyHost::beforeGameFrame(Host& host) {
    host_ = &host;
    if (link_ && waitForAnswers) awaitAnswers(10000);
    if (link_) link_->poll();
    const std::string scene = engine_.scene() ? engine_.scene()->name() : std::string();
    if (recording_) {
        tally_.afterFrame(engine_);  // the frame that just ran
        if (tally_.ended()) endRace();
    }
    // A day's race ends on its board (given up from the pause panel, or once its game-over
    // screen is left), where the player sees the rank.
    if (DailyState::justEnded && scene == "TelaPlay") {
        engine_.loadSceneNow(kBoardScene);
        return;
    }
    // PLAY AGAIN after a day's race drives the day's road again (the race has not run a
    // frame yet: it is loaded again on the date's seed).
    if (DailyState::justEnded && scene == kRaceScene && !recording_ && !DailyState::watching)
        DailyState::ask = DailyState::Ask::Race;
    if (DailyState::watching) {
        const long f = host_->gameFrames() - watchStart_;
        if (scene != kRaceScene || f > watched_.lastFrame() || playerWantsOut()) endWatch();
    }
    const DailyState::Ask ask = DailyState::ask;
    DailyState::ask = DailyState::Ask::None;
    switch (ask) {
        case DailyState::Ask::Race: startRace(); break;
        case DailyState::Ask::Refresh: refreshBoard(); break;
        case DailyState::Ask::Watch: watch(DailyState::watchId); break;
        case DailyState::Ask::None: break;
    }
}

// [SECTION] The player's run

void DailyHost::startRace() {
    if (recording_ || DailyState::watching) return;
    // A session recording (--record) already takes the input: the race is played, not kept.
    const bool canRecord = engine_.input.listener == nullptr;
    raceDate_ = DailyState::date.empty() ? today() : DailyState::date;
    const std::uint32_t seed = DailyState::seedFor(raceDate_);
    GameControles::gamePausado = false;
    engine_.time.setTimeScale(1);
    // As a replay starts: the settings in force, the seed, then the scene.
    engine_.random.seed(seed);
    engine_.loadSceneNow(kRaceScene);
    DailyState::racing = true;
    DailyState::justEnded = false;
    DailyState::myRank = 0;
    DailyState::refusal.clear();
    tally_ = daily::RunTally{};
    if (canRecord) {
        SessionHeader h;
        h.version = OT_VERSION;
        h.seed = seed;
        h.scene = kRaceScene;
        h.settings = guardados::settingsText(engine_.input, true);
        recorder_.openInMemory(engine_, h);
        recording_ = true;
    }
}

void DailyHost::endRace() {
    const std::string recording = recorder_.takeText();
    recording_ = false;
    DailyState::racing = false;
    DailyState::justEnded = true;
    const daily::RunResult& got = tally_.result();
    const long distance = got.distance;
    DailyState::myDistance = distance;
    // What the run gave, as the board's replay must find it.
    const json claim = {{"distance", got.distance}, {"day", got.day}, {"cars", got.cars}, {"timeMs", got.timeMs()}};
    // One run waits per date: a better one of the same date replaces it.
    if (engine_.kept.isOpen() && engine_.kept.store()) {
        std::string text, error;
        if (engine_.kept.store()->read(KeptPlace::Data, kPendingFile, text, error) == KeptStore::Read::Ok) {
            const json old = parsed(text);
            if (field<std::string>(old, "date", "") == raceDate_ && field<long>(old, "distance", -1) > distance &&
                DailyState::run == DailyState::Run::Pending) {
                submitPending();
                return;
            }
        }
        json j = {{"format", 1},
                  {"date", raceDate_},
                  {"distance", distance},
                  {"claim", claim},
                  {"dpi", engine_.dpi()},
                  {"name", DailyState::playerName},
                  {"recording", recording}};
        engine_.kept.put(KeptPlace::Data, kPendingFile, j.dump() + "\n", -1e9);
        engine_.kept.flush();
    } else {
        pendingInMemory_ = json{{"date", raceDate_},
                                {"distance", distance},
                                {"claim", claim},
                                {"dpi", engine_.dpi()},
                                {"recording", recording}}
                               .dump();
    }
    DailyState::run = DailyState::Run::Pending;
    submitPending();
}

void DailyHost::submitPending() {
    if (!link_ || submitting_) return;
    std::string text = pendingInMemory_;
    if (engine_.kept.isOpen() && engine_.kept.store()) {
        std::string error;
        if (engine_.kept.store()->read(KeptPlace::Data, kPendingFile, text, error) != KeptStore::Read::Ok) return;
    }
    const json run = parsed(text);
    if (!run.contains("recording")) return;
    std::string name = DailyState::cleanName(DailyState::playerName);
    if (name.empty()) name = DailyState::cleanName(field<std::string>(run, "name", ""));
    if (name.empty()) name = GameControles::Ingles ? "Player" : "Jogador";
    json body = {{"date", field<std::string>(run, "date", "")}, {"name", name}, {"recording", run["recording"]}};
    if (run.contains("claim") && run["claim"].is_object()) body["claim"] = run["claim"];
    if (run.contains("dpi") && run["dpi"].is_number()) body["dpi"] = run["dpi"];
    submitting_ = true;
    DailyState::run = DailyState::Run::Sending;
    link_->request("POST", "/api/runs", body.dump(), [this](const BoardReply& r) {
        submitting_ = false;
        if (r.status == 200 || r.status == 201) {
            const json j = parsed(r.body);
            const json run = j.contains("run") && j["run"].is_object() ? j["run"] : json::object();
            DailyState::run = DailyState::Run::Accepted;
            DailyState::myRank = field<int>(run, "rank", 0);
            DailyState::myDistance = field<long>(run, "distance", DailyState::myDistance);
            forgetPending();
            refreshBoard();
        } else if (r.status >= 400 && r.status < 500 && r.status != 429 && r.status != 408) {
            // Refused for good (it does not replay, another date or version): waiting
            // would not change the answer.
            DailyState::run = DailyState::Run::Refused;
            DailyState::refusal = refusalOf(r);
            forgetPending();
        } else {
            DailyState::run = DailyState::Run::Pending;  // sent again when the board answers
            DailyState::board = DailyState::Board::Unreachable;
        }
    });
}

void DailyHost::forgetPending() {
    pendingInMemory_.clear();
    if (!engine_.kept.isOpen() || !engine_.kept.store()) return;
    // An empty object: nothing waits. (Kept files are replaced, never removed.)
    engine_.kept.put(KeptPlace::Data, kPendingFile, "{}\n", -1e9);
    engine_.kept.flush();
}

// [SECTION] The board

void DailyHost::fetchToday() {
    link_->request("GET", "/api/today", {}, [this](const BoardReply& r) {
        if (r.status != 200) {
            DailyState::board = DailyState::Board::Unreachable;
            return;
        }
        const json j = parsed(r.body);
        const std::string date = field<std::string>(j, "date", "");
        if (date.size() == 10) DailyState::date = date;
        loadBoard();
    });
}

void DailyHost::refreshBoard() {
    if (!link_) {
        DailyState::board = DailyState::Board::NoBoard;
        if (DailyState::date.empty()) DailyState::date = today();
        return;
    }
    if (DailyState::board != DailyState::Board::Ready) DailyState::board = DailyState::Board::Loading;
    if (DailyState::run == DailyState::Run::Pending) submitPending();
    fetchToday();
}

void DailyHost::loadBoard() {
    std::string path = "/api/board?date=" + urlEncode(DailyState::date) + "&top=" + std::to_string(DailyState::kTopShown);
    const std::string name = DailyState::cleanName(DailyState::playerName);
    if (!name.empty()) path += "&name=" + urlEncode(name);
    link_->request("GET", path, {}, [](const BoardReply& r) {
        if (r.status != 200) {
            DailyState::board = DailyState::Board::Unreachable;
            return;
        }
        const json j = parsed(r.body);
        DailyState::top.clear();
        if (auto it = j.find("top"); it != j.end() && it->is_array())
            for (const json& row : *it) {
                if (!row.is_object()) continue;
                BoardRow b;
                b.rank = field<int>(row, "rank", static_cast<int>(DailyState::top.size()) + 1);
                b.name = DailyState::cleanName(field<std::string>(row, "name", ""));
                b.distance = field<long>(row, "distance", 0);
                b.day = field<int>(row, "day", 0);
                b.cars = field<int>(row, "cars", 0);
                b.id = field<std::string>(row, "id", "");
                DailyState::top.push_back(std::move(b));
                if (DailyState::top.size() >= static_cast<size_t>(DailyState::kTopShown)) break;
            }
        DailyState::runs = field<int>(j, "count", static_cast<int>(DailyState::top.size()));
        // The player's best run of the date, under the name the runs go by.
        if (auto best = j.find("best"); best != j.end() && best->is_object())
            if (const int rank = field<int>(*best, "rank", 0); rank > 0) DailyState::myRank = rank;
        DailyState::board = DailyState::Board::Ready;
    });
}

// [SECTION] Watching a run

void DailyHost::watch(const std::string& id) {
    if (!link_ || id.empty() || recording_ || DailyState::watching) return;
    link_->request("GET", "/api/runs/" + urlEncode(id) + "/recording", {}, [this](const BoardReply& r) {
        if (r.status != 200) {
            engine_.log.write("The board did not send the run (" + std::to_string(r.status) + " " + r.error + ").");
            DailyState::board = DailyState::Board::Unreachable;
            return;
        }
        // Not a recording this game can show: said once, and the board screen stays.
        try {
            InputScript s = InputScript::parse(r.body, true);
            if (s.version() != OT_VERSION || s.scene() != kRaceScene) {
                engine_.log.write("The run from the board is of another version or scene: it is not shown.");
                return;
            }
            startWatch(std::move(s));
        } catch (const std::exception& e) {
            engine_.log.write(std::string("The run from the board cannot be shown: ") + e.what());
        }
    });
}

void DailyHost::startWatch(InputScript script) {
    // The player moved on meanwhile, or the game is closing.
    if (!host_ || (engine_.scene() && engine_.scene()->name() != kBoardScene)) return;
    ownSettings_ = guardados::settingsText(engine_.input);
    ownResults_ = GameControles::Results::now();
    std::string why, notes;
    if (!script.settings().empty() && !guardados::readSettings(script.settings(), engine_.input, why, notes)) return;
    unsigned seed = 1;
    script.seed(seed);
    watched_ = std::move(script);
    engine_.input.clearTilt();  // the shown run leans as its recording says, not as this phone does
    GameControles::gamePausado = false;
    engine_.time.setTimeScale(1);
    engine_.random.seed(seed);
    DailyState::watching = true;
    engine_.loadSceneNow(kRaceScene);
    watchStart_ = host_->gameFrames();
    hostFeed_ = host_->feed;
    host_->feed = [this](long frame, Input& in) {
        const long f = frame - watchStart_;
        int sw = 0, sh = 0;
        if (watched_.screen(f, sw, sh)) engine_.setScreenSize(sw, sh);
        watched_.apply(f, in);
        return watched_.frameTime(f, -1.0f);
    };
}

void DailyHost::endWatch(bool toBoard) {
    if (toBoard && host_) host_->feed = hostFeed_;
    hostFeed_ = nullptr;
    watched_ = InputScript{};
    DailyState::watching = false;
    // The player's own settings and results, as they were before the run was shown.
    std::string why, notes;
    guardados::readSettings(ownSettings_, engine_.input, why, notes);
    ownResults_.putBack();
    GameControles::gamePausado = false;
    engine_.time.setTimeScale(1);
    engine_.input.releaseAll();
    if (toBoard) engine_.loadSceneNow(kBoardScene);
}

}  // namespace ot
