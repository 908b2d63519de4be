// The host's side of the day's race: it starts the race on the date's seed, records it in
// memory, keeps the run until a board has it (one pending run), submits it, fetches the
// board and the recordings of its best runs, and shows a recording in the race scene
// until the player gives any input. The screens only ask (DailyState::ask) and read what
// came back (state/DailyState.hpp).
#pragma once

#include "app/InputScript.hpp"
#include "app/Recorder.hpp"
#include "app/daily/RunTally.hpp"
#include "app/daily/BoardLink.hpp"
#include "state/GameControles.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ot {

class Engine;
class Host;

class DailyHost {
public:
    static constexpr const char* kRaceScene = "PlayCarComum";
    static constexpr const char* kBoardScene = "TelaBoard";
    // The kept file of the run that no board has acknowledged yet.
    static constexpr const char* kPendingFile = "daily-run.json";

    // link may be null: no board, the race is played and kept for later.
    DailyHost(Engine& engine, std::unique_ptr<BoardLink> link);
    ~DailyHost();
    DailyHost(const DailyHost&) = delete;
    DailyHost& operator=(const DailyHost&) = delete;

    // Before every game frame's input, with the host that runs the frames.
    void beforeGameFrame(Host& host);
    // The game is closing (its host may be gone): a race in progress is kept as a run, a
    // shown one gives the player's own settings back.
    void shutdown();
    // The clock of "today" (tests set it).
    std::function<std::int64_t()> now;
    // Headless: each frame waits for the board's answers to what was asked before it, so a
    // scripted run sees them at the same frame whatever the machine's speed.
    bool waitForAnswers = false;

    bool hasBoard() const { return link_ != nullptr; }
    BoardLink* link() const { return link_.get(); }

private:
    void startRace();
    void endRace();
    void submitPending();
    void forgetPending();
    void refreshBoard();
    void fetchToday();
    void loadBoard();
    void watch(const std::string& id);
    void startWatch(InputScript script);
    void endWatch(bool toBoard = true);
    bool playerWantsOut() const;
    void awaitAnswers(int ms);
    std::string today() const;

    Engine& engine_;
    Host* host_ = nullptr;
    std::unique_ptr<BoardLink> link_;
    Recorder recorder_;
    daily::RunTally tally_;  // what the race gave, counted as the board counts it
    bool recording_ = false;
    std::string raceDate_;
    bool submitting_ = false;
    std::string pendingInMemory_;  // with no kept store (headless without a profile)

    // A run being shown.
    std::function<float(long, Input&)> hostFeed_;
    InputScript watched_;
    long watchStart_ = 0;
    std::string ownSettings_;
    GameControles::Results ownResults_{};
};

}  // namespace ot
