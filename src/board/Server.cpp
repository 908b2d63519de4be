/*
 * Serves the race board over HTTP: it lists ranked runs, hands out recordings, and takes new runs
 * once they are verified. serve opens the store and the site, starts the verifier threads, builds
 * one Board and the server, then blocks until a signal stops it. Requests pass a rate check per
 * client before routing, and the handlers share that one Board across the server's threads. A
 * submitted run goes through size limits, field checks, the verification queue and a comparison
 * with the client's claim before it reaches the store. Handlers hold references to locals of
 * serve, so those must outlive the server.
 */
#include "board/Board.hpp"
#include "board/Gzip.hpp"
#include "board/Net.hpp"
#include "board/Site.hpp"
#include "board/Store.hpp"
#include "state/Daily.hpp"
#include "app/daily/RunTally.hpp"

#include <nlohmann/json.hpp>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <deque>
#include <future>
#include <iostream>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <unordered_map>

namespace board {

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

// ---------------------------------------------------------------- log

std::mutex gLogLock;

// One line on stderr (the journal under systemd); never a name, an address or a token.
void logLine(const std::string& text) {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    ::gmtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
    // The line is built before the lock is taken and written in one call under it, so lines from
    // different threads do not mix.
    const std::string line = std::string(stamp) + " " + text + "\n";
    std::lock_guard<std::mutex> g(gLogLock);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

// ---------------------------------------------------------------- small pieces

std::string sha256Hex(const std::string& data) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(data.data(), data.size(), md, &n, EVP_sha256(), nullptr);
    static const char* const kHex = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < n; ++i) {
        // High half first: the byte 0xA7 gives "a" (10) and then "7". The 32 bytes of a SHA-256
        // make 64 characters.
        out += kHex[md[i] >> 4];
        out += kHex[md[i] & 15];
    }
    return out;
}

// Compares digests of both, so neither the token's length nor its bytes show in the time.
bool sameSecret(const std::string& given, const std::string& secret) {
    // Without this, an unset secret would match a request that gives no token.
    if (secret.empty()) return false;
    unsigned char a[EVP_MAX_MD_SIZE], b[EVP_MAX_MD_SIZE];
    unsigned int na = 0, nb = 0;
    EVP_Digest(given.data(), given.size(), a, &na, EVP_sha256(), nullptr);
    EVP_Digest(secret.data(), secret.size(), b, &nb, EVP_sha256(), nullptr);
    return na == nb && CRYPTO_memcmp(a, b, na) == 0;
}

// Requests allowed to one client address: a bucket of `burst` that fills at `rate` a second.
class Buckets {
public:
    Buckets(double rate, double burst) : rate_(rate), burst_(burst) {}
    // 0 when allowed, else the seconds until the next request would be.
    int take(const std::string& who) {
        // A rate of zero or less turns the limit off, and also keeps the division at the end from
        // dividing by zero.
        if (rate_ <= 0) return 0;
        const auto now = Clock::now();
        std::lock_guard<std::mutex> g(lock_);
        // Sweeping once in 4096 calls spreads the cost of walking the whole map, which happens
        // under the lock.
        if (++calls_ % 4096 == 0) sweep(now);
        // An unknown client starts with a full bucket; try_emplace leaves a known one as it is.
        auto [it, fresh] = map_.try_emplace(who, Bucket{burst_, now});
        Bucket& b = it->second;
        if (!fresh) {
            // Nothing refills in the background: the tokens earned since the last call are added
            // now, up to burst_. At rate 0.5, a bucket with 0.2 tokens holds 1.7 after 3 seconds,
            // so the request passes and 0.7 stays.
            b.tokens = std::min(burst_, b.tokens + rate_ * std::chrono::duration<double>(now - b.at).count());
            b.at = now;
        }
        if (b.tokens >= 1) {
            b.tokens -= 1;
            return 0;
        }
        // Rounded up to whole seconds: with 0.25 tokens at rate 0.5, 0.75 / 0.5 is 1.5, and 2.499
        // is cut to 2. It is at least 1, since 0 means allowed. A refused request costs no token.
        return std::max(1, static_cast<int>((1 - b.tokens) / rate_ + 0.999));
    }

private:
    struct Bucket {
        double tokens;
        Clock::time_point at;
    };
    // Full buckets are forgotten: the map holds only clients seen lately.
    void sweep(Clock::time_point now) {
        for (auto it = map_.begin(); it != map_.end();) {
            // The level is worked out without storing it. A bucket that is full by now equals the
            // one a new client gets, so dropping it changes no answer.
            const double t = it->second.tokens + rate_ * std::chrono::duration<double>(now - it->second.at).count();
            it = t >= burst_ ? map_.erase(it) : std::next(it);
        }
    }
    double rate_, burst_;
    // Guards map_ and calls_, since requests call take from several threads.
    std::mutex lock_;
    std::unordered_map<std::string, Bucket> map_;
    unsigned long calls_ = 0;
};

// ---------------------------------------------------------------- verification queue

class Verifiers {
public:
    // The threads start in the body, when every member is initialised, stop_ included. In the
    // initializer list they could run work too early. At least one worker is started.
    Verifiers(const VerifierSetup& setup, int workers, int queue) : setup_(setup), max_(queue) {
        for (int i = 0; i < std::max(1, workers); ++i) threads_.emplace_back([this] { work(); });
    }
    // stop_ is set under the lock so that a worker about to wait cannot miss it. Workers empty the
    // queue before they leave, so jobs already accepted still get their verdict and the joins last
    // that long.
    ~Verifiers() {
        {
            std::lock_guard<std::mutex> g(lock_);
            stop_ = true;
        }
        cv_.notify_all();
        for (auto& t : threads_) t.join();
    }
    // False when the queue is full.
    bool submit(VerifyRequest req, std::future<Verdict>& out) {
        // The task owns the request, and its future is taken before the task moves into the queue.
        // When the queue is full the task is destroyed here, so after false the caller must not
        // call get on out.
        std::packaged_task<Verdict()> task([this, r = std::move(req)] { return verifyInChild(setup_, r); });
        out = task.get_future();
        {
            std::lock_guard<std::mutex> g(lock_);
            // Counts waiting jobs only, as running ones have left the deque: with 2 workers and a
            // queue of 8, ten runs can be in hand.
            if (static_cast<int>(jobs_.size()) >= max_) return false;
            jobs_.push_back(std::move(task));
        }
        cv_.notify_one();
        return true;
    }

private:
    void work() {
        for (;;) {
            std::packaged_task<Verdict()> job;
            {
                std::unique_lock<std::mutex> g(lock_);
                cv_.wait(g, [this] { return stop_ || !jobs_.empty(); });
                // Woken with nothing queued can only mean stop_, so this is the one way out of the
                // loop.
                if (jobs_.empty()) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            // Runs outside the lock, so other workers can take jobs meanwhile. An exception goes
            // into the future and comes out at the caller's get, not in this thread.
            job();
        }
    }
    VerifierSetup setup_;
    int max_;
    // Guards jobs_ and stop_.
    std::mutex lock_;
    std::condition_variable cv_;
    std::deque<std::packaged_task<Verdict()>> jobs_;
    std::vector<std::thread> threads_;
    bool stop_ = false;
};

// ---------------------------------------------------------------- answers

void answer(httplib::Response& res, int status, const json& body, const char* cache = "no-store") {
    res.status = status;
    res.set_header("Cache-Control", cache);
    res.set_header("X-Content-Type-Options", "nosniff");
    // Text that is not valid UTF-8 gets replacement characters here, where dump would otherwise
    // throw.
    res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace) + "\n",
                    "application/json; charset=utf-8");
}

// Gives every refusal one JSON shape and the default no-store. It returns nothing, so a handler
// can write "return refuse(...)" and end there.
void refuse(httplib::Response& res, int status, const std::string& code, const std::string& message) {
    res.set_header("X-Board-Note", code);  // for the request log: what, never who
    answer(res, status, {{"status", "refused"}, {"error", code}, {"message", message}});
}

// The public form of a run: digest, frames and created stay out, and the recording is given as the
// path recordingOf answers.
json runJson(const Run& r) {
    return {{"id", r.id},
            {"rank", r.rank},
            {"name", r.name},
            {"distance", r.distance},
            {"day", r.day},
            {"cars", r.cars},
            {"timeMs", r.timeMs},
            {"end", r.end},
            {"date", r.date},
            {"version", r.version},
            {"recording", "/api/runs/" + std::to_string(r.id) + "/recording"}};
}

// At most 18 digits, so the sum stays below 10^18 and cannot overflow a 64-bit long. Zero is
// refused and leading zeros are accepted: "007" gives 7. id may be changed even when the result is
// false.
bool parseId(const std::string& s, long& id) {
    if (s.empty() || s.size() > 18) return false;
    id = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        id = id * 10 + (c - '0');
    }
    return id > 0;
}

// A count from a query value, within [lo, hi].
bool parseCount(const std::string& s, int lo, int hi, int& out) {
    long v = 0;
    // parseId refuses zero, so a plain "0" is let through here; "00" is still refused.
    if (!parseId(s, v) && s != "0") return false;
    if (s == "0") v = 0;
    if (v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

// One object serves all requests at once, so its methods keep no state between calls. The two
// Buckets and the Verifiers do their own locking. The references must outlive it.
struct Board {
    const Config& cfg;
    Store& store;
    Verifiers& verifiers;
    Buckets requests, submits;

    daily::Date today() const { return daily::today(); }

    // The dates that take runs: today and the days-back before it.
    bool takesRunsOf(const daily::Date& d) const {
        // Day numbers make the window work across month ends: with daysBack 1, on 1 March it takes
        // 1 March and the last day of February. A future date fails the first test.
        const long t = daily::daysFromCivil(today()), x = daily::daysFromCivil(d);
        return x <= t && x >= t - cfg.daysBack;
    }

    // Tells a client what to race and the limits parseRun will apply. The 16 for a name repeats
    // the limit in cleanName, so the two must change together. no-cache makes caches ask again,
    // since the date moves on.
    void todayInfo(const httplib::Request&, httplib::Response& res) {
        const daily::Date d = today();
        const RecordingLimits& lim = cfg.verifier.limits;
        answer(res, 200,
               {{"date", daily::text(d)},
                {"seed", daily::seedFor(d)},
                {"version", cfg.verifier.version},
                {"scene", daily::kRaceScene},
                {"oldest", daily::text(daily::civilFromDays(daily::daysFromCivil(d) - cfg.daysBack))},
                {"limits", {{"bytes", lim.bytes}, {"frames", lim.frames}, {"touches", lim.liveTouches}, {"name", 16}}}},
               "no-cache");
    }

    // A date from the query, today when there is none.
    bool dateOf(const httplib::Request& req, httplib::Response& res, daily::Date& d) {
        // On false the refusal is already in res, so the caller only has to return.
        d = today();
        if (!req.has_param("date")) return true;
        if (daily::parse(req.get_param_value("date"), d)) return true;
        refuse(res, 400, "bad_date", "date must be YYYY-MM-DD");
        return false;
    }

    // The count, the list, the run and the best are separate store calls, so a run added between
    // them may show in one and not in another.
    void boardOf(const httplib::Request& req, httplib::Response& res) {
        daily::Date d;
        if (!dateOf(req, res, d)) return;
        int n = 10;
        if (req.has_param("top") && !parseCount(req.get_param_value("top"), 0, cfg.topMax, n))
            return refuse(res, 400, "bad_top", "top must be a count from 0 to " + std::to_string(cfg.topMax));
        const std::string date = daily::text(d);
        json out = {{"date", date}, {"seed", daily::seedFor(d)}, {"count", store.count(date)}};
        json top = json::array();
        for (const Run& r : store.top(date, n)) top.push_back(runJson(r));
        out["top"] = top;
        if (req.has_param("run")) {
            long id = 0;
            if (!parseId(req.get_param_value("run"), id)) return refuse(res, 400, "bad_run", "run must be a run id");
            const auto r = store.find(id);
            // A run of another date gives null, as an unknown id does, because its rank belongs to
            // that other date's list.
            out["run"] = r && r->date == date ? runJson(*r) : json(nullptr);
        }
        if (req.has_param("name")) {
            std::string name, why;
            // Cleaned as a submitted name is, so the lookup matches the stored form: " Ann " finds
            // "Ann".
            if (!cleanName(req.get_param_value("name"), name, why)) return refuse(res, 400, "bad_name", why);
            const auto r = store.bestOf(date, name);
            out["best"] = r ? runJson(*r) : json(nullptr);
        }
        answer(res, 200, out, "no-cache");
    }

    void runOf(const httplib::Request& req, httplib::Response& res) {
        long id = 0;
        // Text that is no id gets the same 404 as an id nobody has.
        if (!parseId(req.matches[1], id)) return refuse(res, 404, "no_run", "no such run");
        const auto r = store.find(id);
        if (!r) return refuse(res, 404, "no_run", "no such run");
        answer(res, 200, {{"run", runJson(*r)}}, "no-cache");
    }

    void recordingOf(const httplib::Request& req, httplib::Response& res) {
        long id = 0;
        // A bad id becomes an empty result without asking the store, so both cases share the
        // refusal below.
        const auto gz = parseId(req.matches[1], id) ? store.recording(id) : std::nullopt;
        if (!gz) return refuse(res, 404, "no_run", "no such run");
        res.status = 200;
        // A run's recording never changes; a removed run's may still sit in a cache for a while.
        res.set_header("Cache-Control", "public, max-age=3600");
        res.set_header("X-Content-Type-Options", "nosniff");
        // One address has a compressed and a plain form, and caches must keep them apart.
        res.set_header("Vary", "Accept-Encoding");
        if (acceptsCoding(req.get_header_value("Accept-Encoding"), "gzip")) {
            // Kept compressed, sent as kept (a sized provider is sent as it is).
            res.set_header("Content-Encoding", "gzip");
            // The provider runs after this handler has returned and gz is gone, so the lambda
            // shares ownership of the bytes it sends.
            auto data = std::make_shared<std::string>(*gz);
            res.set_content_provider(data->size(), "text/plain; charset=utf-8",
                                     [data](size_t offset, size_t length, httplib::DataSink& sink) {
                                         return sink.write(data->data() + offset,
                                                           std::min(length, data->size() - offset));
                                     });
            return;
        }
        std::string text;
        // Unpacking is bounded at twice the recording limit. A failure here is the board's own,
        // hence 500.
        if (!gunzipText(*gz, text, static_cast<size_t>(cfg.verifier.limits.bytes) * 2))
            return refuse(res, 500, "board_error", "the run's recording cannot be read");
        res.set_content(text, "text/plain; charset=utf-8");
    }

    void removeRun(const httplib::Request& req, httplib::Response& res) {
        if (cfg.adminToken.empty())
            return refuse(res, 403, "no_admin", "this board has no admin token: runs cannot be removed");
        const std::string auth = req.get_header_value("Authorization");
        // Strips the 7 characters of "Bearer ". Another scheme, or no header, leaves an empty
        // string, which cannot match the configured token.
        const std::string given = auth.rfind("Bearer ", 0) == 0 ? auth.substr(7) : std::string();
        if (!sameSecret(given, cfg.adminToken)) {
            res.set_header("WWW-Authenticate", "Bearer");
            return refuse(res, 401, "not_admin", "removing a run needs the admin token");
        }
        long id = 0;
        // The store is asked only for a well-formed id. Removing the same run again finds nothing
        // and gives 404.
        if (!parseId(req.matches[1], id) || !store.remove(id)) return refuse(res, 404, "no_run", "no such run");
        answer(res, 200, {{"status", "removed"}, {"id", id}});
    }

    // The body of a run, read with a bound on what it unpacks to. False when refused.
    bool readBody(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader,
                  std::string& body) {
        // JSON escapes make the body somewhat larger than the recording it carries.
        const size_t maxBody = static_cast<size_t>(cfg.verifier.limits.bytes) * 5 / 4 + 4096;
        // Set either by the announced length or while reading, so that both cases end in the same
        // 413.
        bool tooLarge = false;
        try {
            // Refuses an announced oversize before reading anything. For a compressed body this
            // header gives the packed size, so the reader below counts the unpacked bytes as well.
            tooLarge =
                req.has_header("Content-Length") && std::stoull(req.get_header_value("Content-Length")) > maxBody;
        } catch (...) {
            refuse(res, 400, "bad_request", "a bad Content-Length");
            return false;
        }
        // The size is tested before each append, so body never grows past maxBody; returning false
        // stops the read.
        const bool read = !tooLarge && reader([&](const char* data, size_t n) {
            if (body.size() + n > maxBody) {
                tooLarge = true;
                return false;
            }
            body.append(data, n);
            return true;
        });
        if (tooLarge || !read) {
            // Part of the body may still be unread, and on a kept connection it would be taken for
            // the next request.
            res.set_header("Connection", "close");
            if (tooLarge) refuse(res, 413, "too_large", "the run is larger than " + std::to_string(maxBody) + " bytes");
            else refuse(res, 400, "bad_request", "the body could not be read whole");
            return false;
        }
        return true;
    }

    struct Submission {
        daily::Date date;
        std::string name;
        VerifyRequest replay;
        json claim = json::object();
    };

    // What a run's JSON says, each part checked. False when refused.
    bool parseRun(const std::string& body, httplib::Response& res, Submission& sub) {
        json j;
        try {
            j = json::parse(body);
        } catch (const std::exception&) {
            refuse(res, 400, "bad_request", "the body must be JSON: {\"date\", \"name\", \"recording\"}");
            return false;
        }
        // Each key is checked before it is indexed, and its type before get, which throws on any
        // other type.
        if (!j.is_object() || !j.contains("date") || !j["date"].is_string() || !j.contains("name") ||
            !j["name"].is_string() || !j.contains("recording") || !j["recording"].is_string()) {
            refuse(res, 400, "bad_request", "a run needs \"date\", \"name\" and \"recording\" (strings)");
            return false;
        }
        if (!daily::parse(j["date"].get<std::string>(), sub.date)) {
            refuse(res, 400, "bad_date", "date must be YYYY-MM-DD");
            return false;
        }
        // 400 is for what cannot be read, 422 for a readable run that the board does not take.
        if (!takesRunsOf(sub.date)) {
            const daily::Date t = today();
            refuse(res, 422, "wrong_date",
                   "the board takes runs of " +
                       daily::text(daily::civilFromDays(daily::daysFromCivil(t) - cfg.daysBack)) + " to " +
                       daily::text(t) + " (UTC), not of " + daily::text(sub.date));
            return false;
        }
        std::string why;
        // sub.name receives the cleaned form, which is the one stored.
        if (!cleanName(j["name"].get<std::string>(), sub.name, why)) {
            refuse(res, 422, "bad_name", why);
            return false;
        }
        VerifyRequest& vr = sub.replay;
        vr.recording = j["recording"].get<std::string>();
        const long maxBytes = cfg.verifier.limits.bytes;
        // Measured after JSON decoding, so escapes do not count here, though they did count
        // towards the body limit in readBody.
        if (static_cast<long>(vr.recording.size()) > maxBytes) {
            refuse(res, 413, "too_large", "the recording is larger than " + std::to_string(maxBytes) + " bytes");
            return false;
        }
        if (j.contains("dpi")) {
            // The range is checked on the double before it is narrowed to float. Without a dpi,
            // VerifyRequest keeps its own default.
            if (!j["dpi"].is_number() || !(j["dpi"].get<double>() >= 24 && j["dpi"].get<double>() <= 1200)) {
                refuse(res, 400, "bad_request", "dpi must be a number from 24 to 1200");
                return false;
            }
            vr.dpi = j["dpi"].get<float>();
        }
        // The claim may be left out: the empty object then stays and claimHolds has nothing to
        // compare. Anything but an object is refused, as the claim is looked up by key.
        if (j.contains("claim")) sub.claim = j["claim"];
        if (!sub.claim.is_object()) {
            refuse(res, 400, "bad_request", "claim must be an object");
            return false;
        }
        // Version and seed come from the board and not from the body, so a run is replayed on the
        // race of the date it names.
        vr.version = cfg.verifier.version;
        vr.seed = daily::seedFor(sub.date);
        return true;
    }

    // What the client says it got must be what the replay gives. False when refused.
    static bool claimHolds(const json& claim, const Verdict& v, httplib::Response& res) {
        // Only the keys the client sent are compared; a missing one is no mismatch.
        const std::pair<const char*, long> given[] = {
            {"distance", v.distance}, {"day", v.day}, {"cars", v.cars}, {"timeMs", v.timeMs}};
        for (const auto& [key, value] : given) {
            if (!claim.contains(key)) continue;
            const json& c = claim[key];
            // The claim must be a JSON integer: for a replay distance of 12, a claim of 12 holds
            // but 12.0 is refused.
            if (!c.is_number_integer() || c.get<long>() != value) {
                refuse(res, 422, "claim_mismatch",
                       std::string("the run claims ") + key + " " + c.dump() + "; its replay gives " +
                           std::to_string(value));
                return false;
            }
        }
        return true;
    }

    // The cheap checks come first and the store last. The handler thread waits for the verdict, so
    // each run being verified also holds one server thread.
    void submit(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
        std::string body;
        Submission sub;
        if (!readBody(req, res, reader, body) || !parseRun(body, res, sub)) return;
        body.clear();
        // Digest and compressed copy must be made before the move below takes the recording away.
        // The digest is over the plain text, so sending the same recording again gives the same
        // digest, packed or not.
        const std::string digest = sha256Hex(sub.replay.recording);
        const std::string kept = gzipText(sub.replay.recording);
        std::future<Verdict> done;
        if (!verifiers.submit(std::move(sub.replay), done)) {
            res.set_header("Retry-After", "2");
            return refuse(res, 503, "busy", "the board is busy verifying other runs; try again in a few seconds");
        }
        // Waits for a worker. An exception thrown during verification comes out here and goes on
        // to the exception handler set in setUp.
        const Verdict v = done.get();
        // verifier_failed means the board could not do the check, so it is a 500; other codes are
        // about the run itself and give 422.
        if (!v.ok) return refuse(res, v.code == "verifier_failed" ? 500 : 422, v.code, v.message);
        if (!claimHolds(sub.claim, v, res)) return;
        Run r;
        r.date = daily::text(sub.date);
        r.version = cfg.verifier.version;
        r.name = sub.name;
        // The result fields are taken from the verdict, not from the claim, which may have left
        // some out.
        r.distance = v.distance;
        r.day = v.day;
        r.cars = v.cars;
        r.timeMs = v.timeMs;
        r.frames = v.frames;
        r.end = v.end;
        r.digest = digest;
        // add sets this to false when the recording was already kept for that date. The answer is
        // then 200 with duplicate true, and the run shown is the kept one, perhaps under another
        // name.
        bool inserted = false;
        const Run stored = store.add(r, kept, inserted);
        res.set_header("X-Board-Note", (inserted ? "accepted " : "again ") + std::to_string(stored.id));
        answer(res, inserted ? 201 : 200,
               {{"status", "accepted"},
                {"duplicate", !inserted},
                {"run", runJson(stored)},
                {"count", store.count(r.date)}});
    }
};

// Zero until the stopper thread has taken a signal; serve reads it to tell an ordered stop from
// listening that ended on its own.
std::atomic<int> gStopSignal{0};

// The address a request comes from: the peer's, or behind the trusted proxy (and only
// there) the one the proxy saw, the last of X-Forwarded-For. Anyone else's header is
// ignored, since a client may write anything in it.
std::string clientOf(const httplib::Request& req, const std::string& trustedProxy) {
    if (trustedProxy.empty() || req.remote_addr != trustedProxy) return clientKey(req.remote_addr);
    const std::string fwd = req.get_header_value("X-Forwarded-For");
    const size_t comma = fwd.rfind(',');
    // The whole header when there is no comma, else what follows the last one: "a, b , c" gives "
    // c", trimmed to "c". For blanks only, the first erase empties the string and the second does
    // nothing.
    std::string last = comma == std::string::npos ? fwd : fwd.substr(comma + 1);
    last.erase(0, last.find_first_not_of(" \t"));
    last.erase(last.find_last_not_of(" \t") + 1);
    // With no usable entry, requests are counted under the proxy's own address. The cut to 64
    // characters bounds the key length.
    return last.empty() ? req.remote_addr : clientKey(last.substr(0, 64));
}

}  // namespace

// Works in three passes: decode to code points, trim the spaces, then check each character and
// encode it again into out. why is set on every false; out may then be partly written, so use it
// only on true.
bool cleanName(const std::string& in, std::string& out, std::string& why) {
    // Decode UTF-8 to code points, refusing what is not well formed.
    std::vector<unsigned> cps;
    for (size_t i = 0; i < in.size();) {
        const auto c = static_cast<unsigned char>(in[i]);
        unsigned cp = 0;
        int more = 0;
        // The first byte's high bits tell how many continuation bytes follow, and its low bits
        // start the code point.
        if (c < 0x80) cp = c;
        else if ((c & 0xE0) == 0xC0) cp = c & 0x1F, more = 1;
        else if ((c & 0xF0) == 0xE0) cp = c & 0x0F, more = 2;
        else if ((c & 0xF8) == 0xF0) cp = c & 0x07, more = 3;
        else {
            why = "a name must be UTF-8 text";
            return false;
        }
        // Checked before the loop below reads ahead, so a sequence cut off at the end is refused
        // and not read past the string.
        if (i + static_cast<size_t>(more) >= in.size()) {
            why = "a name must be UTF-8 text";
            return false;
        }
        for (int k = 1; k <= more; ++k) {
            const auto cc = static_cast<unsigned char>(in[i + static_cast<size_t>(k)]);
            if ((cc & 0xC0) != 0x80) {
                why = "a name must be UTF-8 text";
                return false;
            }
            // Each continuation byte adds 6 bits: for C3 A9, cp goes from 0x03 to 0xE9.
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms.
        if ((more == 1 && cp < 0x80) || (more == 2 && cp < 0x800) || (more == 3 && cp < 0x10000)) {
            // For example, C0 BC would otherwise decode to 0x3C, the character '<' in a form two
            // bytes long.
            why = "a name must be UTF-8 text";
            return false;
        }
        cps.push_back(cp);
        i += static_cast<size_t>(more) + 1;
    }
    // Trims plain spaces at both ends only; those inside the name stay.
    size_t b = 0, e = cps.size();
    while (b < e && cps[b] == ' ') ++b;
    while (e > b && cps[e - 1] == ' ') --e;
    if (b == e) {
        why = "a name is needed";
        return false;
    }
    // Counts code points and not bytes, so 16 accented letters pass although they take 32 bytes.
    if (e - b > 16) {
        why = "a name has at most 16 characters";
        return false;
    }
    out.clear();
    for (size_t i = b; i < e; ++i) {
        const unsigned cp = cps[i];
        // Covers both control ranges, below 0x20 and 0x80 to 0x9F, and DEL.
        if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) {
            why = "a name cannot hold control characters";
            return false;
        }
        if (cp == '<' || cp == '>' || cp == '&') {
            why = "a name cannot hold < > or &";
            return false;
        }
        // The game's font draws printable Latin-1; a no-break space or a soft hyphen would
        // look like nothing.
        if (cp > 0xFF || cp == 0xA0 || cp == 0xAD) {
            why = "a name can only hold letters the game can draw (Latin-1)";
            return false;
        }
        if (cp < 0x80) out += static_cast<char>(cp);
        else {
            // Two bytes are enough, since nothing above 0xFF gets this far: 0xE9 becomes C3 A9
            // again.
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return true;
}

namespace {

// Timeouts, bounds, the thread pool, and what errors and the log look like.
void setUp(BoardServer& svr, const Config& cfg) {
    svr.connectionsPerClient = cfg.connectionsPerClient;
    svr.trustedProxy = cfg.trustedProxy;
    svr.requestSeconds = cfg.requestSeconds;
    // Never fewer than two threads, so one run waiting for its verdict does not hold up every
    // other request.
    const int threads = std::max(2, cfg.threads);
    // The server calls this when it begins to listen, and owns and deletes the pool it returns.
    svr.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    svr.set_read_timeout(cfg.readTimeout, 0);
    svr.set_write_timeout(cfg.readTimeout, 0);
    svr.set_keep_alive_timeout(cfg.readTimeout);
    svr.set_keep_alive_max_count(1000);
    svr.set_tcp_nodelay(true);
    // The same formula as maxBody in readBody, so change both together. A recording limit of
    // 1000000 gives 1254096 bytes.
    svr.set_payload_max_length(static_cast<size_t>(cfg.verifier.limits.bytes) * 5 / 4 + 4096);
    // cfg is held by reference and must outlive the server. The address is passed in but left out
    // of the line.
    svr.onRefusedConnection = [&cfg](const std::string&) {
        if (!cfg.quiet) logLine("- - 503 (too many connections from one address)");
    };

    // Gives the library's own errors the board's JSON shape. Answers written by refuse already
    // have a body and are left as they are.
    svr.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return;
        const int s = res.status;
        refuse(res, s,
               s == 413   ? "too_large"
               : s == 404 ? "not_found"
                          : "bad_request",
               s == 413   ? "the request is too large"
               : s == 404 ? "not found"
                          : "the request was not understood");
        res.status = s;
    });
    // The last resort for what a handler lets through: StoreError is caught in the routes, other
    // exceptions end here.
    svr.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        refuse(res, 500, "board_error", "the board failed on this request");
    });
    if (!cfg.quiet)
        svr.set_logger([](const httplib::Request& req, const httplib::Response& res) {
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - requestStart()).count();
            // A file goes out from a provider: its size is the header's.
            const std::string length = res.get_header_value("Content-Length");
            const size_t bytes = res.body.empty() && !length.empty() ? std::stoul(length) : res.body.size();
            // Holds the numeric end of the line, as in "GET /api/board 200 512 B 1.3 ms". snprintf
            // keeps it within the array.
            char tail[64];
            std::snprintf(tail, sizeof tail, " %d %zu B %.1f ms", res.status, bytes, ms);
            // The path alone: a query may carry a player's name.
            std::string line = req.method + " " + req.path.substr(0, 200) + tail;
            // Set by refuse and submit, so the line ends in, for example, "(busy)" or "(accepted
            // 42)".
            const std::string note = res.get_header_value("X-Board-Note");
            if (!note.empty()) line += " (" + note + ")";
            logLine(line);
        });
}

// The per-address shares first, then the API and the site.
void addRoutes(BoardServer& svr, Board& board, const Site* site) {
    svr.set_pre_routing_handler([&board](const httplib::Request& req, httplib::Response& res) {
        const bool submitting = req.method == "POST" && req.path == "/api/runs";
        // Only a run's body may come compressed, and its reader bounds what it unpacks.
        if (req.has_header("Content-Encoding") && !submitting) {
            refuse(res, 415, "bad_request", "only a submitted run may be compressed");
            return httplib::Server::HandlerResponse::Handled;
        }
        const std::string who = clientOf(req, board.cfg.trustedProxy);
        // Every request takes a general token, and a submission takes one from submits as well,
        // but only if the first was granted. A run refused by submits has therefore still used up
        // a general token.
        int wait = board.requests.take(who);
        if (!wait && submitting) wait = board.submits.take(who);
        if (wait) {
            res.set_header("Retry-After", std::to_string(wait));
            // A refused POST leaves its body unread, so the connection cannot carry another
            // request.
            res.set_header("Connection", "close");
            refuse(res, 429, "too_many_requests",
                   std::string(submitting ? "too many runs" : "too many requests") +
                       " from your address; try again in " + std::to_string(wait) + " s");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    // Wraps a handler so that a store failure gives a 503 with a time to retry. The reason goes to
    // the log and not to the client. Other exceptions pass through to the handler in setUp.
    auto guarded = [](auto f) {
        return [f](const httplib::Request& req, httplib::Response& res) {
            try {
                f(req, res);
            } catch (const StoreError& e) {
                logLine(std::string("store: ") + e.what());
                res.set_header("Retry-After", "5");
                refuse(res, 503, "store_unavailable", "the board's store is not reachable; try again soon");
            }
        };
    };
    svr.Get("/api/today",
            guarded([&board](const httplib::Request& q, httplib::Response& r) { board.todayInfo(q, r); }));
    svr.Get("/api/board", guarded([&board](const httplib::Request& q, httplib::Response& r) { board.boardOf(q, r); }));
    // The pattern takes one path segment and must match the whole path, so an address ending in
    // /recording does not land here.
    svr.Get(R"(/api/runs/([^/]+))",
            guarded([&board](const httplib::Request& q, httplib::Response& r) { board.runOf(q, r); }));
    svr.Get(R"(/api/runs/([^/]+)/recording)",
            guarded([&board](const httplib::Request& q, httplib::Response& r) { board.recordingOf(q, r); }));
    svr.Delete(R"(/api/runs/([^/]+))",
               guarded([&board](const httplib::Request& q, httplib::Response& r) { board.removeRun(q, r); }));
    // Taking a ContentReader leaves the body unread until readBody pulls it in under its own
    // limit. guarded wraps handlers of two arguments, so this route has its own catch.
    svr.Post("/api/runs",
             [&board](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
                 try {
                     board.submit(req, res, reader);
                 } catch (const StoreError& e) {
                     logLine(std::string("store: ") + e.what());
                     res.set_header("Retry-After", "5");
                     refuse(res, 503, "store_unavailable", "the board's store is not reachable; the run was not kept");
                 }
             });
    // Everything else under /api is no route; the rest is the site.
    svr.Get(R"(/.*)", [site](const httplib::Request& req, httplib::Response& res) {
        // This pattern matches every path and routes are tried in the order they were added, so it
        // must stay last.
        if (req.path.rfind("/api/", 0) == 0 || req.path == "/api")
            return refuse(res, 404, "no_route", "no such API route");
        if (!site) return refuse(res, 404, "not_found", "this board serves no site");
        site->serve(req, res);
    });
}

// Binds to --listen; the port, or -1 when it cannot, -2 for a bad --listen.
int bindListen(BoardServer& svr, const Config& cfg, std::string& host) {
    // Splits at the last colon, since an IPv6 host holds colons itself; its square brackets are
    // taken off below. Without a colon the whole value is the port and the host is the loopback
    // address.
    const size_t colon = cfg.listen.rfind(':');
    host = colon == std::string::npos ? "127.0.0.1" : cfg.listen.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    int port = 0;
    try {
        port = std::stoi(cfg.listen.substr(colon == std::string::npos ? 0 : colon + 1));
    } catch (...) {
        port = -1;
    }
    if (port < 0 || port > 65535) {
        std::cerr << "overtake-board: --listen needs ADDRESS:PORT, for example 127.0.0.1:8080\n";
        return -2;
    }
    // A colon left in the host can only come from an IPv6 address.
    if (host.find(':') != std::string::npos) svr.set_address_family(AF_INET6);
    // Port 0 lets the system choose; the chosen port is returned, and serve logs it.
    if (port == 0) port = svr.bind_to_any_port(host);
    else if (!svr.bind_to_port(host, port)) port = -1;
    if (port < 0) std::cerr << "overtake-board: cannot listen on " << cfg.listen << "\n";
    return port;
}

}  // namespace

int serve(const Config& cfg) {
    // Signals are taken by one thread, which stops the server: the others never see them.
    sigset_t sigs;
    // Must come before any thread is started: new threads inherit the mask, so verifiers and
    // server threads keep both signals blocked and sigwait receives them.
    sigemptyset(&sigs);
    sigaddset(&sigs, SIGINT);
    sigaddset(&sigs, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &sigs, nullptr);
    // Writing to a connection the client has closed then fails with an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<Store> store;
    try {
        store = openStore(cfg.db, cfg.dbConnections);
    } catch (const std::exception& e) {
        std::cerr << "overtake-board: cannot open the store: " << e.what() << "\n";
        return 1;
    }
    std::unique_ptr<Site> site;
    if (!cfg.site.empty()) {
        std::string why;
        site = Site::open(cfg.site, why);
        if (!site) {
            std::cerr << "overtake-board: --site " << cfg.site << ": " << why << "\n";
            return 1;
        }
    }
    // Locals are destroyed in reverse order: the server first, then the Board, the verifiers, the
    // site and the store. Each thus outlives whatever refers to it, so keep this order.
    Verifiers verifiers(cfg.verifier, cfg.verifiers, cfg.queue);
    // Buckets holds a mutex and cannot be moved, so both are built in place inside the braces. The
    // submit rate is turned into tokens per second: 6 a minute is 0.1, one run every 10 seconds
    // once the burst is used.
    Board board{cfg, *store, verifiers, Buckets(cfg.rate, cfg.burst),
                Buckets(cfg.submitsPerMinute / 60.0, cfg.submitBurst)};

    BoardServer svr;
    setUp(svr, cfg);
    addRoutes(svr, board, site.get());
    std::string host;
    const int port = bindListen(svr, cfg, host);
    // Exit code 2 is for a malformed --listen, 1 for an address that cannot be bound. Returning is
    // simple here because the stopper, which would have to be joined, has not started.
    if (port < 0) return port == -2 ? 2 : 1;
    std::thread stopper([&svr, sigs] {
        int sig = 0;
        sigwait(&sigs, &sig);
        // Stored before stop, so the signal is visible by the time listening ends because of it.
        gStopSignal = sig;
        svr.stop();
    });
    // The line a service manager or a test waits for.
    logLine("listening on " + host + ":" + std::to_string(port) + " (store " +
            (cfg.db.rfind("sqlite:", 0) == 0 ? std::string("sqlite") : std::string("postgresql")) + ", overtake " +
            cfg.verifier.version + ", " + std::to_string(cfg.verifiers) + " verifiers)");
    // Blocks this thread until the stopper calls stop or listening fails.
    svr.listen_after_bind();
    if (!gStopSignal) {
        // listen ended on its own: wake the stopper so it can be joined.
        pthread_kill(stopper.native_handle(), SIGTERM);
    }
    // The stopper uses svr by reference, so it must have ended before svr is destroyed.
    stopper.join();
    logLine("stopped");
    return 0;
}

}  // namespace board
