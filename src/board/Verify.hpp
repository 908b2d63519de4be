// Verification by replay. The board trusts nothing a client says about its run: it replays
// the recording through the game's own headless frame step and keeps what that gives.
//
// Each replay runs in a child process (overtake-board --verify, the board's own binary), so
// it can be held to a CPU time and memory limit and the game's process-wide state starts
// fresh every time. The child reads the recording on stdin and prints one JSON line:
//   {"ok":true,"distance":..,"day":..,"cars":..,"timeMs":..,"frames":..,"end":"lost"|"given up"}
//   {"ok":false,"code":"...","message":"..."}
#pragma once

#include <cstdint>
#include <string>

namespace board {

// Bounds of a recording the board accepts.
struct RecordingLimits {
    long bytes = 8L * 1024 * 1024;  // an hour of play is about 6 MB
    long frames = 60L * 60 * 60;  // an hour at 60 game frames a second
    int liveTouches = 10;  // fingers on the screen at once
    long touchEvents = 200000;  // touch lines in all
};

struct VerifyRequest {
    std::string recording;
    std::string version;  // the game version the board verifies
    std::uint32_t seed = 0;  // the date's seed
    float dpi = 96;  // the density the player's GUI was laid out for
};

struct Verdict {
    bool ok = false;
    std::string code;  // why not: not_replayable, wrong_version, wrong_date, too_long, not_ended, ...
    std::string message;
    int distance = 0, day = 0, cars = 0;
    long timeMs = 0, frames = 0;
    std::string end;
};

struct VerifierSetup {
    std::string program;  // the board's own binary
    std::string dataDir;  // the game's data (scenes, assets)
    std::string version;  // the game version it verifies (its own)
    RecordingLimits limits;
    int cpuSeconds = 10;  // an hour of racing takes a few; an hour on the pause panel some more
    int memoryMb = 512;
};

// Runs one replay in a child process and reads its verdict (blocking; a worker calls it).
Verdict verifyInChild(const VerifierSetup& setup, const VerifyRequest& req);

// The child's side: `overtake-board --verify --data DIR --seed N --game-version V [--dpi N]
// [limits]`; the recording on stdin, the verdict on stdout. Returns the exit status.
int runVerifyChild(int argc, char** argv);

}  // namespace board
