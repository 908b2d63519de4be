// A load client for overtake-board on loopback: keep-alive connections that read the board
// as fast as the board answers, and submitters that post runs, for a bounded time. Prints
// one JSON object: counts, rates and latency percentiles of each kind.
//
//   board_load --port P --seconds S [--readers N [--rate R]] [--path /api/board?top=10]
//              [--submitters M --recording FILE --date YYYY-MM-DD]
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Shared by the threads of one kind, reads or submits. Every exchange leaves one time in ms and
// raises exactly one counter.
struct Tally {
    std::mutex lock;
    std::vector<double> ms;
    long ok = 0, refused = 0, failed = 0;
    // Status 0 counts as failed whatever good says; a real status the caller did not want, such as
    // 404 to a read, counts as refused.
    void add(double m, int status, bool good) {
        std::lock_guard<std::mutex> g(lock);
        ms.push_back(m);
        if (status == 0) ++failed;
        else if (good) ++ok;
        else ++refused;
    }
};

int connectTo(int port, int source) {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return -1;
    const int one = 1;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(0x7F000000u | static_cast<unsigned>(source));  // 127.0.x.y
    ::bind(s, reinterpret_cast<sockaddr*>(&from), sizeof from);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(0x7F000001u);
    if (::connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(s);
        return -1;
    }
    // A recv that waits 30 seconds fails, and readResponse turns that into status 0, so a silent
    // server cannot hold a thread forever.
    timeval tv{30, 0};
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    return s;
}

bool sendAll(int s, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL makes a connection
        // closed by the peer an error here; without it SIGPIPE would end the whole process.
        const ssize_t n = ::send(s, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// One response: its status (0 when the connection failed); keepAlive false when it closes.
int readResponse(int s, std::string& buf, bool& keepAlive) {
    // buf belongs to the connection and outlives the call: a recv may bring bytes past this
    // response, and they stay there for the next one.
    size_t head = std::string::npos;
    char tmp[65536];
    while ((head = buf.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t n = ::recv(s, tmp, sizeof tmp, 0);
        if (n <= 0) return 0;
        buf.append(tmp, static_cast<size_t>(n));
    }
    const std::string h = buf.substr(0, head);
    int status = 0;
    std::sscanf(h.c_str(), "HTTP/1.1 %d", &status);
    size_t length = 0;
    // Header names may come in any case, so the search runs on a lowered copy. The 15 below is the
    // length of "content-length:", and strtoul skips the space after it. Without that header the
    // body counts as empty.
    std::string lower = h;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const size_t cl = lower.find("content-length:");
    if (cl != std::string::npos) length = std::strtoul(lower.c_str() + cl + 15, nullptr, 10);
    keepAlive = lower.find("connection: close") == std::string::npos;
    // head is where the blank line starts, 4 its own length. With head 34 and a body of 5, the
    // response is complete at 43 bytes, and just those are erased.
    while (buf.size() < head + 4 + length) {
        const ssize_t n = ::recv(s, tmp, sizeof tmp, 0);
        if (n <= 0) return 0;
        buf.append(tmp, static_cast<size_t>(n));
    }
    buf.erase(0, head + 4 + length);
    return status;
}

std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\', out += c;
        else if (c == '\n') out += "\\n";
        else if (static_cast<unsigned char>(c) < 0x20) {
            char b[8];
            std::snprintf(b, sizeof b, "\\u%04x", c);
            out += b;
        } else out += c;
    }
    return out + "\"";
}

// Sorts the times in place without taking the lock, so it may run only once the threads have been
// joined.
std::string summary(const char* name, Tally& t, double seconds) {
    std::sort(t.ms.begin(), t.ms.end());
    auto pct = [&](double p) {
        if (t.ms.empty()) return 0.0;
        // With 4 times, p 0.5 gives index 2, the third smallest. The min keeps the index inside
        // the vector even for p 1.
        return t.ms[std::min(t.ms.size() - 1, static_cast<size_t>(p * static_cast<double>(t.ms.size())))];
    };
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "\"%s\":{\"answered\":%zu,\"ok\":%ld,\"refused\":%ld,\"failed\":%ld,\"per_second\":%.1f,"
                  "\"p50_ms\":%.3f,\"p99_ms\":%.3f,\"max_ms\":%.3f}",
                  name, t.ms.size(), t.ok, t.refused, t.failed, static_cast<double>(t.ok) / seconds, pct(0.5),
                  pct(0.99), t.ms.empty() ? 0.0 : t.ms.back());
    return buf;
}

}  // namespace

int main(int argc, char** argv) {
    int port = 0, readers = 0, submitters = 0;
    double rate = 0;  // reads a second offered in all (0: as fast as answered)
    double seconds = 5;
    std::string path = "/api/board?top=10", recordingFile, date;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i], v = argv[i + 1];
        if (a == "--port") port = std::stoi(v);
        else if (a == "--seconds") seconds = std::stod(v);
        else if (a == "--readers") readers = std::stoi(v);
        else if (a == "--path") path = v;
        else if (a == "--rate") rate = std::stod(v);
        else if (a == "--submitters") submitters = std::stoi(v);
        else if (a == "--recording") recordingFile = v;
        else if (a == "--date") date = v;
        else {
            std::fprintf(stderr, "board_load: unknown argument %s\n", a.c_str());
            return 2;
        }
    }
    std::string recording;
    if (submitters > 0) {
        std::ifstream f(recordingFile);
        std::stringstream ss;
        ss << f.rdbuf();
        recording = ss.str();
        if (recording.empty() || date.empty()) {
            std::fprintf(stderr, "board_load: submitters need --recording FILE and --date\n");
            return 2;
        }
    }
    // Set after the recording is read, so loading it costs no measured time. Threads check it only
    // between exchanges: one begun before the end is finished and counted.
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    Tally reads, submits;
    std::atomic<long> serial{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < readers; ++i)
        threads.emplace_back([&, i] {
            const std::string req = "GET " + path + " HTTP/1.1\r\nHost: board\r\n\r\n";
            int s = -1;
            std::string buf;
            // Paced readers send on a fixed schedule, so the latency is that of the offered
            // rate, not of a board pushed past it.
            const auto gap =
                rate > 0 ? std::chrono::duration<double>(readers / rate) : std::chrono::duration<double>(0);
            // Spreads the readers' first sends over one gap. With 10 readers and rate 50 the gap
            // is 0.2 s and reader 3 starts 0.06 s in, so together they send every 20 ms.
            auto next = Clock::now() + std::chrono::duration_cast<Clock::duration>(gap * (i / double(readers)));
            while (Clock::now() < end) {
                if (rate > 0) {
                    std::this_thread::sleep_until(next);
                    // Steps from the schedule, not from now: a reader held up by a slow answer
                    // sends without sleeping until it has caught up.
                    next += std::chrono::duration_cast<Clock::duration>(gap);
                }
                if (s < 0) {
                    s = connectTo(port, 0x0100 + (i % 250) + 1);
                    // Bytes left from a closed connection would be read as the start of the next
                    // one's first response.
                    buf.clear();
                    if (s < 0) continue;
                }
                // Taken after the sleep and the connect, so neither counts in the latency.
                const auto t0 = Clock::now();
                bool keep = true;
                const int status = sendAll(s, req) ? readResponse(s, buf, keep) : 0;
                reads.add(std::chrono::duration<double, std::milli>(Clock::now() - t0).count(), status, status == 200);
                // After a failure the stream may stand in the middle of a response, so the
                // connection is dropped and the next round opens a new one.
                if (!status || !keep) {
                    ::close(s);
                    s = -1;
                }
            }
            if (s >= 0) ::close(s);
        });
    for (int i = 0; i < submitters; ++i)
        threads.emplace_back([&, i] {
            int s = -1;
            std::string buf;
            while (Clock::now() < end) {
                if (s < 0) {
                    s = connectTo(port, 0x0200 + (i % 250) + 1);
                    buf.clear();
                    if (s < 0) continue;
                }
                // A comment makes each a new run with the same replay.
                const std::string rec =
                    recording + "# load " + std::to_string(::getpid()) + "." + std::to_string(serial++) + "\n";
                // The recording holds line breaks, which JSON does not allow raw inside a string,
                // so it goes through jsonString.
                const std::string body = "{\"date\":\"" + date + "\",\"name\":\"Load " + std::to_string(i) +
                                         "\",\"recording\":" + jsonString(rec) + "}";
                const std::string req =
                    "POST /api/runs HTTP/1.1\r\nHost: board\r\nContent-Type: application/json\r\n"
                    "Content-Length: " +
                    std::to_string(body.size()) + "\r\n\r\n" + body;
                const auto t0 = Clock::now();
                bool keep = true;
                const int status = sendAll(s, req) ? readResponse(s, buf, keep) : 0;
                submits.add(std::chrono::duration<double, std::milli>(Clock::now() - t0).count(), status,
                            status == 201);
                if (!status || !keep) {
                    ::close(s);
                    s = -1;
                }
            }
            if (s >= 0) ::close(s);
        });
    // The threads hold references to main's locals, and summary reads the tallies unlocked, so all
    // must have ended first.
    for (auto& t : threads) t.join();
    std::printf("{\"seconds\":%.2f,%s,%s}\n", seconds, summary("reads", reads, seconds).c_str(),
                summary("submits", submits, seconds).c_str());
    return 0;
}
