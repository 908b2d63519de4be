/*
 * Serves an accepted socket from admission to close, with httplib handling the requests
 * themselves. process_and_close_socket counts open connections under a key made from the peer's
 * address and refuses those over the limit. An admitted socket then loops: wait for bytes, note
 * the start time, wrap the socket in a new stream with its own deadlines, hand that to
 * process_request. The counts are shared between threads under a mutex, while the start time is
 * kept per thread and read back through requestStart.
 */
#include "board/Net.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace board {

namespace {

thread_local std::chrono::steady_clock::time_point tRequestStart;

using Clock = std::chrono::steady_clock;

std::string addressOf(const sockaddr_storage& a, int& port) {
    char buf[INET6_ADDRSTRLEN] = "";
    port = 0;
    if (a.ss_family == AF_INET) {
        const auto* s = reinterpret_cast<const sockaddr_in*>(&a);
        ::inet_ntop(AF_INET, &s->sin_addr, buf, sizeof buf);
        port = ntohs(s->sin_port);
    } else if (a.ss_family == AF_INET6) {
        const auto* s = reinterpret_cast<const sockaddr_in6*>(&a);
        ::inet_ntop(AF_INET6, &s->sin6_addr, buf, sizeof buf);
        port = ntohs(s->sin6_port);
    }
    return buf;
}

// The wait is the shorter of the time left and the cap: 3000 ms left with a cap of 5000 gives
// 3000. Less than a whole millisecond left counts as 0, which callers take as expired.
int msLeft(Clock::time_point deadline, int capMs) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return 0;
    return static_cast<int>(std::min<long long>(left, capMs));
}

// A socket stream like httplib's own, buffered, with a deadline over the whole request
// (a client sending a byte now and then cannot hold its thread past it) and another over
// the whole answer, from its first byte (a run's answer waits for its replay first).
class DeadlineStream final : public httplib::Stream {
public:
    DeadlineStream(socket_t sock, int readMs, int writeMs, Clock::time_point readBy, Clock::duration writeFor)
        : sock_(sock), readMs_(readMs), writeMs_(writeMs), readBy_(readBy), writeFor_(writeFor) {}

    bool is_readable() const override { return have_ > at_ || wait(POLLIN, readBy_, readMs_); }
    bool is_writable() const override { return wait(POLLOUT, writeBy(), writeMs_); }

    // Bytes already buffered are handed out without a wait, even past the deadline. A request for
    // 4096 bytes or more goes straight into the caller's memory; smaller ones fill buf_ first,
    // which saves system calls. Returns 0 when the peer has closed, -1 on a timeout or error, and
    // may give fewer bytes than asked.
    ssize_t read(char* ptr, size_t size) override {
        if (have_ > at_) return take(ptr, size);
        if (!wait(POLLIN, readBy_, readMs_)) return -1;
        if (size >= sizeof buf_) return recvSome(ptr, size);
        const ssize_t n = recvSome(buf_, sizeof buf_);
        if (n <= 0) return n;
        at_ = 0;
        have_ = static_cast<size_t>(n);
        return take(ptr, size);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (!wait(POLLOUT, writeBy(), writeMs_)) return -1;
        for (;;) {
            const ssize_t n = ::send(sock_, ptr, size, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            return n;
        }
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage a{};
        socklen_t len = sizeof a;
        if (::getpeername(sock_, reinterpret_cast<sockaddr*>(&a), &len) == 0) ip = addressOf(a, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage a{};
        socklen_t len = sizeof a;
        if (::getsockname(sock_, reinterpret_cast<sockaddr*>(&a), &len) == 0) ip = addressOf(a, port);
    }
    socket_t socket() const override { return sock_; }

private:
    // Starts the answer's clock at the first call and keeps that deadline from then on. writeBy_
    // is mutable because the const is_writable may be that first call.
    Clock::time_point writeBy() const {
        if (writeBy_ == Clock::time_point{}) writeBy_ = Clock::now() + writeFor_;
        return writeBy_;
    }
    bool wait(short events, Clock::time_point by, int capMs) const {
        for (;;) {
            const int ms = msLeft(by, capMs);
            if (ms <= 0) return false;
            pollfd p{sock_, events, 0};
            const int r = ::poll(&p, 1, ms);
            if (r < 0 && errno == EINTR) continue;
            // A hang-up or error counts as ready, so the recv or send that follows reports it at
            // once instead of the caller waiting out its time.
            return r > 0 && (p.revents & (events | POLLHUP | POLLERR));
        }
    }
    // Moves the read deadline by what arrived: 4096 bytes add 62500 microseconds, a single byte
    // 15.
    ssize_t recvSome(char* p, size_t n) {
        for (;;) {
            const ssize_t r = ::recv(sock_, p, n, 0);
            if (r < 0 && errno == EINTR) continue;
            // A large body on a slow line gets a second more for every 64 KB it brings:
            // a steady upload goes through, a dribble gains nothing.
            if (r > 0) readBy_ += std::chrono::microseconds(static_cast<long>(r) * 1000000 / 65536);
            return r;
        }
    }
    ssize_t take(char* ptr, size_t size) {
        const size_t n = std::min(size, have_ - at_);
        std::memcpy(ptr, buf_ + at_, n);
        at_ += n;
        return static_cast<ssize_t>(n);
    }
    socket_t sock_;
    int readMs_, writeMs_;
    Clock::time_point readBy_;
    Clock::duration writeFor_;
    mutable Clock::time_point writeBy_{};
    char buf_[4096];
    size_t at_ = 0, have_ = 0;
};

bool waitIdle(socket_t sock, int ms) {
    for (;;) {
        pollfd p{sock, POLLIN, 0};
        const int r = ::poll(&p, 1, ms);
        if (r < 0 && errno == EINTR) continue;
        return r > 0;
    }
}

}  // namespace

// Makes the key that connections are counted under. An IPv4 address, or text that does not parse,
// comes back unchanged; an IPv4 address mapped into IPv6 becomes plain IPv4, so both forms share
// one count.
std::string clientKey(const std::string& ip) {
    in6_addr a{};
    if (ip.find(':') == std::string::npos || ::inet_pton(AF_INET6, ip.c_str(), &a) != 1) return ip;
    if (IN6_IS_ADDR_V4MAPPED(&a)) {
        char v4[INET_ADDRSTRLEN];
        ::inet_ntop(AF_INET, a.s6_addr + 12, v4, sizeof v4);
        return v4;
    }
    // One IPv6 client commonly has a whole /64 to pick addresses from, so the lower 8 of the 16
    // bytes are cleared and the network counts as one.
    std::memset(a.s6_addr + 8, 0, 8);
    char buf[INET6_ADDRSTRLEN];
    ::inet_ntop(AF_INET6, &a, buf, sizeof buf);
    return std::string(buf) + "/64";
}

std::chrono::steady_clock::time_point requestStart() { return tRequestStart; }

bool BoardServer::process_and_close_socket(socket_t sock) {
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    int port = 0;
    const std::string peer =
        ::getpeername(sock, reinterpret_cast<sockaddr*>(&a), &len) == 0 ? addressOf(a, port) : std::string();
    // The proxy keeps its exact address: a /64 key would no longer equal trustedProxy in the test
    // below.
    const std::string ip = peer == trustedProxy ? peer : clientKey(peer);
    bool admitted = false;
    {
        std::lock_guard<std::mutex> g(lock_);
        int& n = open_[ip];
        // A new address starts at 0 here. The proxy is exempt because the connections of many
        // clients arrive from its one address.
        if (n < connectionsPerClient || (!trustedProxy.empty() && ip == trustedProxy)) {
            ++n;
            admitted = true;
        }
    }
    bool ret = false;
    if (!admitted) {
        // Refused before reading anything: one short answer, and the thread is free again.
        static const std::string kBody =
            "{\"error\":\"too_many_connections\",\"message\":\"too many connections from your address at "
            "once; try again in a few seconds\"}\n";
        static const std::string kBusy =
            "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json; charset=utf-8\r\n"
            "Retry-After: 5\r\nConnection: close\r\nContent-Length: " +
            std::to_string(kBody.size()) + "\r\n\r\n" + kBody;
        (void)::send(sock, kBusy.data(), kBusy.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (onRefusedConnection) onRefusedConnection(ip);
    } else {
        const int readMs = static_cast<int>(read_timeout_sec_ * 1000 + read_timeout_usec_ / 1000);
        const int writeMs = static_cast<int>(write_timeout_sec_ * 1000 + write_timeout_usec_ / 1000);
        size_t count = keep_alive_max_count_;
        while (svr_sock_ != INVALID_SOCKET && count > 0 &&
               waitIdle(sock, static_cast<int>(keep_alive_timeout_sec_ * 1000))) {
            // Taken only once bytes are waiting, so idle time between requests does not eat into
            // requestSeconds.
            tRequestStart = Clock::now();
            DeadlineStream strm(sock, readMs, writeMs, tRequestStart + std::chrono::seconds(requestSeconds),
                                std::chrono::seconds(responseSeconds));
            // The last request the keep-alive count allows is told to close the connection.
            const bool closeConnection = count == 1;
            bool closed = false;
            ret = process_request(strm, closeConnection, closed, nullptr);
            if (!ret || closed) break;
            --count;
        }
        std::lock_guard<std::mutex> g(lock_);
        auto it = open_.find(ip);
        // Gives back the slot taken at admission; dropping the entry at zero keeps the map to
        // addresses with open connections.
        if (it != open_.end() && --it->second <= 0) open_.erase(it);
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ret;
}

}  // namespace board
