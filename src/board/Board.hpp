// overtake-board: the daily race's board. Serves the web build's site and a small JSON API
// (today's seed, submitting a run, the day's board and ranks, a run's recording), verifies
// every submitted run by replaying it, and keeps the runs in SQLite or PostgreSQL.
#pragma once

#include "board/Verify.hpp"

#include <string>

namespace board {

struct Config {
    std::string listen = "127.0.0.1:8080";
    std::string db = "sqlite:overtake-board.db";
    std::string site;  // the web build's site; empty: the API alone
    std::string dataDir;  // the game's data, for replays
    std::string adminTokenFile;
    std::string adminToken;  // from the file or the environment; never logged
    int threads = 64;  // connections served at once
    int verifiers = 4;  // replays at once
    int queue = 64;  // submissions waiting for a replay
    int dbConnections = 4;
    int daysBack = 7;  // how many past dates still take runs (runs kept offline)
    int topMax = 100;
    double rate = 50;  // requests a second per client address
    double burst = 100;
    double submitsPerMinute = 6;  // submissions per client address
    double submitBurst = 6;
    int connectionsPerClient = 16;
    std::string trustedProxy;  // a reverse proxy's address: its X-Forwarded-For names the client
    int readTimeout = 5;  // seconds between bytes, and idle between requests
    int requestSeconds = 10;  // a whole request's head and body
    bool quiet = false;
    VerifierSetup verifier;
};

// Serves until SIGINT or SIGTERM. Returns the exit status.
int serve(const Config& config);

// Names: 1 to 16 characters of the game's font (printable Latin-1), spaces trimmed at both
// ends, no markup characters (< > &), no control characters. Returns the trimmed name, or
// false with the reason.
bool cleanName(const std::string& in, std::string& out, std::string& why);

}  // namespace board
