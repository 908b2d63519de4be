// The board's connection handling on top of cpp-httplib: a cap on the connections one
// client address holds, and a deadline on each request's head and body, so slow clients
// tie up neither many threads nor one thread for long.
#pragma once

#include <httplib.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>

namespace board {

// The key a client's shares are counted under: its IPv4 address, or the /64 network of an
// IPv6 one (one home or phone is given a whole /64, and would otherwise be endless clients).
std::string clientKey(const std::string& ip);

// When the current request began on this thread (for the request log).
std::chrono::steady_clock::time_point requestStart();

class BoardServer : public httplib::Server {
public:
    int connectionsPerClient = 16;
    std::string trustedProxy;  // holds the connections of many clients: not capped
    int requestSeconds = 10;  // head and body of a request
    int responseSeconds = 60;  // writing the answer
    // Called for a connection refused for its address's count (for the log).
    std::function<void(const std::string& ip)> onRefusedConnection;

private:
    bool process_and_close_socket(socket_t sock) override;
    std::mutex lock_;
    std::map<std::string, int> open_;
};

}  // namespace board
