// The browser's board client: fetch() to the board that served the page (same origin), its
// answer handed back to the game's thread through ot_board_reply.
#include "app/daily/BoardLink.hpp"

#include <emscripten.h>

#include <map>
#include <vector>

namespace {

struct Waiting {
    ot::BoardLink::Done done;
};
std::map<int, Waiting> gWaiting;
std::vector<std::pair<int, ot::BoardReply>> gArrived;
int gNext = 1;

}  // namespace

// Answers are kept as plain text in the page's JavaScript until this copies them in.
extern "C" EMSCRIPTEN_KEEPALIVE void ot_board_reply(int id, int status, const char* body, const char* error) {
    ot::BoardReply r;
    r.status = status;
    r.body = body ? body : "";
    r.error = error ? error : "";
    gArrived.emplace_back(id, std::move(r));
}

// clang-format off
EM_JS(void, ot_board_fetch, (int id, const char* method, const char* path, const char* body), {
    const m = UTF8ToString(method), p = UTF8ToString(path), b = UTF8ToString(body);
    const copy = (s) => {
        const n = lengthBytesUTF8(s) + 1;
        const at = _malloc(n);
        stringToUTF8(s, at, n);
        return at;
    };
    const send = (status, text, error) => {
        const t = copy(text), e = copy(error);
        _ot_board_reply(id, status, t, e);
        _free(t);
        _free(e);
    };
    const options = { method: m, cache: 'no-store' };
    if (m === 'POST') {
        options.body = b;
        options.headers = { 'Content-Type': 'application/json' };
    }
    fetch(p, options)
        .then((r) => r.text().then((t) => send(r.status, t, "")))
        .catch((e) => send(0, "", String(e)));
});
// clang-format on

namespace ot {

namespace {

class WebBoardLink final : public BoardLink {
public:
    void request(const std::string& method, const std::string& path, const std::string& body, Done done) override {
        const int id = gNext++;
        gWaiting[id] = Waiting{std::move(done)};
        ot_board_fetch(id, method.c_str(), path.c_str(), body.c_str());
    }
    void poll() override {
        auto arrived = std::move(gArrived);
        gArrived.clear();
        for (auto& [id, reply] : arrived) {
            auto it = gWaiting.find(id);
            if (it == gWaiting.end()) continue;
            Done done = std::move(it->second.done);
            gWaiting.erase(it);
            if (done) done(reply);
        }
    }
    int inFlight() const override { return static_cast<int>(gWaiting.size()); }
};

}  // namespace

// The page's own board: the site it came from.
std::unique_ptr<BoardLink> makeHttpBoardLink(const std::string&) { return std::make_unique<WebBoardLink>(); }

}  // namespace ot
