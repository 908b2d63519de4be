// How a host reaches a leaderboard: HTTP on the desktop (libcurl, on a thread of its own),
// fetch() in the browser (same origin). Requests never block a frame; their answers are
// handed back on the game's thread by poll().
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace ot {

struct BoardReply {
    int status = 0;  // HTTP status; 0 when no answer came (no board, no network)
    std::string body;
    std::string error;  // why no answer came
};

class BoardLink {
public:
    using Done = std::function<void(const BoardReply&)>;
    virtual ~BoardLink() = default;
    // method "GET" or "POST"; path from the board's root ("/api/today"); body for POST (JSON).
    virtual void request(const std::string& method, const std::string& path, const std::string& body, Done done) = 0;
    // Runs the callbacks of the requests that have finished.
    virtual void poll() = 0;
    // Requests sent and not yet answered.
    virtual int inFlight() const = 0;
};

// A board at a base URL ("http://board.example:8080"); null when the desktop build has no
// HTTP client or the URL is not http(s).
std::unique_ptr<BoardLink> makeHttpBoardLink(const std::string& baseUrl);

}  // namespace ot
