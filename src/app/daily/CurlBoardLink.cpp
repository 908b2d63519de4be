// The desktop's board client: libcurl's easy interface on one worker thread, so a slow or
// absent board never holds up a frame. libcurl is opened when a board is named, not at
// start: a game without a board neither waits for it nor needs it installed.
#include "app/daily/BoardLink.hpp"

#include <curl/curl.h>
#include <dlfcn.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <type_traits>

namespace ot {

namespace {

// The few libcurl calls the client makes, found in the library at run time.
struct Curl {
    CURLcode (*global_init)(long);
    void (*global_cleanup)();
    CURL* (*easy_init)();
    void (*easy_cleanup)(CURL*);
    void (*easy_reset)(CURL*);
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    CURLcode (*easy_perform)(CURL*);
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
    const char* (*easy_strerror)(CURLcode);
    curl_slist* (*slist_append)(curl_slist*, const char*);
    void (*slist_free_all)(curl_slist*);

    // The first call opens the library and later calls get the same pointer. A failure is kept
    // too: once this returns null, it does so until the program ends.
    static const Curl* get() {
        static const Curl* lib = open();
        return lib;
    }

private:
    static const Curl* open() {
        void* h = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!h) return nullptr;
        static Curl c;
        bool ok = true;
        // Stores one looked-up address under the field's own function type. The cast is unchecked,
        // so the field's signature must match libcurl's; a missing name clears ok, and one miss
        // rejects the whole table.
        auto sym = [&](auto& fn, const char* name) {
            void* p = dlsym(h, name);
            if (!p) ok = false;
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(p);
        };
        sym(c.global_init, "curl_global_init");
        sym(c.global_cleanup, "curl_global_cleanup");
        sym(c.easy_init, "curl_easy_init");
        sym(c.easy_cleanup, "curl_easy_cleanup");
        sym(c.easy_reset, "curl_easy_reset");
        sym(c.easy_setopt, "curl_easy_setopt");
        sym(c.easy_perform, "curl_easy_perform");
        sym(c.easy_getinfo, "curl_easy_getinfo");
        sym(c.easy_strerror, "curl_easy_strerror");
        sym(c.slist_append, "curl_slist_append");
        sym(c.slist_free_all, "curl_slist_free_all");
        if (!ok || c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
        return &c;
    }
};

// libcurl's write callback, run on the worker during easy_perform. Returning fewer bytes than
// offered makes libcurl abort the transfer: with 8,380,000 bytes held, a 16,384-byte piece would
// pass 8,388,608, so 0 goes back and perform() reports an error with no body.
size_t collect(char* data, size_t size, size_t n, void* user) {
    auto* out = static_cast<std::string*>(user);
    // A board answer is small; anything past a few megabytes is not one.
    if (out->size() + size * n > 8u * 1024 * 1024) return 0;
    out->append(data, size * n);
    return size * n;
}

// Jobs go from jobs_ through the worker to done_, and poll() takes them back on the game's thread.
// m_ guards both queues and stop_; libcurl's handle stays with the worker.
class CurlBoardLink final : public BoardLink {
public:
    CurlBoardLink(const Curl& c, std::string base) : c_(c), base_(std::move(base)) {
        worker_ = std::thread([this] { work(); });
    }
    // Waits for a transfer under way, which its timeout limits to 15 seconds. Jobs still queued
    // are dropped, and callbacks not yet run by poll() never run.
    ~CurlBoardLink() override {
        {
            std::lock_guard<std::mutex> lock(m_);
            stop_ = true;
        }
        cv_.notify_all();
        worker_.join();
    }
    void request(const std::string& method, const std::string& path, const std::string& body, Done done) override {
        {
            std::lock_guard<std::mutex> lock(m_);
            jobs_.push_back(Job{method, path, body, std::move(done), {}});
        }
        ++inFlight_;
        cv_.notify_all();
    }
    void poll() override {
        std::deque<Job> done;
        {
            std::lock_guard<std::mutex> lock(m_);
            // Callbacks run after the lock is released, because one may call request(), which
            // takes the same mutex.
            done.swap(done_);
        }
        for (Job& j : done) {
            // Counted down before the callback: if that sends a follow-up, the count goes 1, 0, 1,
            // and a caller polling until zero keeps waiting.
            --inFlight_;
            if (j.done) j.done(j.reply);
        }
    }
    int inFlight() const override { return inFlight_; }

private:
    struct Job {
        std::string method, path, body;
        Done done;
        BoardReply reply;
    };

    void work() {
        CURL* c = c_.easy_init();
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> lock(m_);
                cv_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
                // Stopping wins over queued work.
                if (stop_) break;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            // Runs without the lock, so request() and poll() never wait for the network.
            perform(c, job);
            std::lock_guard<std::mutex> lock(m_);
            done_.push_back(std::move(job));
        }
        if (c) c_.easy_cleanup(c);
    }

    void perform(CURL* c, Job& job) {
        // Without a handle the job still gets an answer, status 0, so its callback runs and the
        // count comes down.
        if (!c) {
            job.reply.error = "no HTTP client";
            return;
        }
        // Drops the previous job's options, so a GET after a POST does not inherit its method,
        // headers or body; open connections are kept for reuse.
        c_.easy_reset(c);
        const std::string url = base_ + job.path;
        c_.easy_setopt(c, CURLOPT_URL, url.c_str());
        c_.easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
        // Keeps libcurl from using signals for its timeouts, which is unsafe in a program with
        // several threads.
        c_.easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        c_.easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, 3000L);
        c_.easy_setopt(c, CURLOPT_TIMEOUT_MS, 15000L);
        c_.easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
        c_.easy_setopt(c, CURLOPT_WRITEDATA, &job.reply.body);
        c_.easy_setopt(c, CURLOPT_USERAGENT, "overtake");
        struct curl_slist* headers = nullptr;
        if (job.method == "POST") {
            headers = c_.slist_append(headers, "Content-Type: application/json");
            c_.easy_setopt(c, CURLOPT_HTTPHEADER, headers);
            c_.easy_setopt(c, CURLOPT_POST, 1L);
            // libcurl keeps only the pointer, so job.body must stay unchanged until easy_perform
            // returns.
            c_.easy_setopt(c, CURLOPT_POSTFIELDS, job.body.data());
            c_.easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(job.body.size()));
        }
        const CURLcode rc = c_.easy_perform(c);
        // Any HTTP answer counts as success here: a 404 gives status 404, its body and an empty
        // error. Only a failed transfer gives status 0, and its partial body is discarded.
        if (rc == CURLE_OK) {
            long status = 0;
            c_.easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
            job.reply.status = static_cast<int>(status);
        } else {
            job.reply.status = 0;
            job.reply.body.clear();
            job.reply.error = c_.easy_strerror(rc);
        }
        if (headers) c_.slist_free_all(headers);
    }

    const Curl& c_;
    std::string base_;
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<Job> jobs_, done_;
    bool stop_ = false;
    int inFlight_ = 0;  // the game's thread alone counts
    std::thread worker_;
};

}  // namespace

std::unique_ptr<BoardLink> makeHttpBoardLink(const std::string& baseUrl) {
    // A prefix test that respects case.
    if (baseUrl.rfind("http://", 0) != 0 && baseUrl.rfind("https://", 0) != 0) return nullptr;
    const Curl* c = Curl::get();
    if (!c) return nullptr;
    // Request paths start with a slash, so trailing ones are cut from the base to avoid
    // "//api/today".
    std::string base = baseUrl;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return std::make_unique<CurlBoardLink>(*c, base);
}

}  // namespace ot
