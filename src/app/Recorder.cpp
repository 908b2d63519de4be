#include "app/Recorder.hpp"

#include "app/InputScript.hpp"
#include "platform/Engine.hpp"
#include "platform/Kept.hpp"
#include "platform/Services.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ot {

namespace {
// Nine significant digits bring a float back exactly.
std::string num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}

// What the signal handler needs, in plain memory: one recording at a time.
volatile std::sig_atomic_t gArmed = 0;
volatile std::sig_atomic_t gQuitAsked = 0;
bool gQuitOnSignal = false;
int gFd = -1;
char gTmp[4096], gPath[4096];
constexpr int kSignals[] = {SIGHUP, SIGINT, SIGTERM};
struct sigaction gOld[3];
bool gInstalled[3] = {};

// Puts the recording in place, then does what the signal did before: the game is closing
// (a terminal hung up, Ctrl+C, a shutdown) and every whole frame so far is in the file.
void onSignal(int sig) {
    if (gArmed) {
        gArmed = 0;
        ::fsync(gFd);
        ::rename(gTmp, gPath);
    }
    // The window quits as it did before the recording took the signal over: at the end of
    // the frame, with everything saved.
    if (gQuitOnSignal && (sig == SIGINT || sig == SIGTERM || sig == SIGHUP)) {
        gQuitAsked = 1;
        return;
    }
    for (int i = 0; i < 3; ++i) {
        if (kSignals[i] != sig) continue;
        const struct sigaction& old = gOld[i];
        if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler != SIG_DFL && old.sa_handler != SIG_IGN) {
            old.sa_handler(sig);
            return;
        }
        ::sigaction(sig, &old, nullptr);
        ::raise(sig);
    }
}

void installHandlers() {
    for (int i = 0; i < 3; ++i) {
        struct sigaction cur;
        ::sigaction(kSignals[i], nullptr, &cur);
        if (!(cur.sa_flags & SA_SIGINFO) && cur.sa_handler == SIG_IGN) continue;  // nohup: stays ignored
        struct sigaction sa {};
        sa.sa_handler = onSignal;
        sigemptyset(&sa.sa_mask);
        if (::sigaction(kSignals[i], &sa, &gOld[i]) == 0) gInstalled[i] = true;
    }
}

void removeHandlers() {
    for (int i = 0; i < 3; ++i)
        if (gInstalled[i]) {
            ::sigaction(kSignals[i], &gOld[i], nullptr);
            gInstalled[i] = false;
        }
}
}  // namespace

bool Recorder::open(Engine& engine, const std::string& path, const SessionHeader& header, std::string& error) {
    std::string ignored;
    close(ignored);
    if (path.size() + 16 >= sizeof gTmp) {
        error = "the path is too long";
        return false;
    }
    // A device or a pipe (/dev/stdout, /dev/full) is written straight; a file through its
    // temporary twin, renamed when the recording is whole.
    struct stat st;
    const bool direct = ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
    if (direct && S_ISDIR(st.st_mode)) {
        error = "it is a folder";
        return false;
    }
    path_ = path;
    if (direct) {
        tmp_ = path;
        fd_ = ::open(tmp_.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd_ < 0) {
            error = std::strerror(errno);
            return false;
        }
    } else {
        // A new file of our own: never through a link or a pipe someone left at FILE.tmp,
        // nor over a killed session's FILE.tmp (it stays for the player to replay).
        std::string why;
        fd_ = createTemporary(path, tmp_, 0644, why);
        if (fd_ < 0) {
            const std::string prefix = "cannot write " + path + ": ";
            error = why.rfind(prefix, 0) == 0 ? why.substr(prefix.size()) : why;
            return false;
        }
    }
    begin(engine, header);
    if (!error_.empty()) {
        error = error_;
        ::close(fd_);
        fd_ = -1;
        if (!direct) ::unlink(tmp_.c_str());  // a full disk leaves no empty file behind
        return false;
    }
    if (!direct) {
        std::strcpy(gTmp, tmp_.c_str());
        std::strcpy(gPath, path_.c_str());
        gFd = fd_;
        gArmed = 1;
        installHandlers();
    }
    engine.input.listener = this;
    engine.beforeFrame = [this](float dt) { frame(dt); };
    return true;
}

// The header lines; the frames follow.
void Recorder::begin(Engine& engine, const SessionHeader& header) {
    error_.clear();
    engine_ = &engine;
    frame_ = 0;
    written_ = 0;
    full_ = false;
    pending_.clear();
    lastPointer_ = Vec2{-1, -1};
    lastScreen_ = Vec2{0, 0};
    out_ = "# Overtake session recording; replay with: overtake --replay FILE\n";
    if (!header.version.empty()) out_ += "0 version " + header.version + "\n";
    out_ += "0 seed " + std::to_string(header.seed) + "\n";
    if (!header.scene.empty()) out_ += "0 scene " + header.scene + "\n";
    if (!header.settings.empty()) out_ += "0 settings " + header.settings + "\n";
    write(out_);
    out_.clear();
    // The phone is already leaning somewhere: the replay starts from the same reading.
    if (engine.input.hasTilt()) pending("tilt " + num(engine.input.tilt()));
}

void Recorder::openInMemory(Engine& engine, const SessionHeader& header) {
    std::string ignored;
    close(ignored);
    inMemory_ = true;
    memory_.clear();
    begin(engine, header);
    engine.input.listener = this;
    // What already runs at the start of a frame (an autopilot pressing keys) goes first, so
    // its keys are in the frame recorded.
    chained_ = engine.beforeFrame;
    engine.beforeFrame = [this](float dt) {
        if (chained_) chained_(dt);
        frame(dt);
    };
}

std::string Recorder::takeText() {
    std::string ignored;
    close(ignored);
    return std::move(memory_);
}

Recorder::~Recorder() {
    std::string ignored;
    close(ignored);
}

bool Recorder::close(std::string& error) {
    if (engine_) {
        engine_->input.listener = nullptr;
        engine_->beforeFrame = inMemory_ ? chained_ : nullptr;
        engine_ = nullptr;
    }
    chained_ = nullptr;
    inMemory_ = false;
    if (fd_ < 0) return true;
    const bool renameHere = gArmed && tmp_ != path_;
    gArmed = 0;
    removeHandlers();
    bool ok = error_.empty();
    if (ok && tmp_ != path_ && ::fsync(fd_) != 0 && errno != EINVAL) {
        error_ = std::strerror(errno);
        ok = false;
    }
    if (::close(fd_) != 0 && ok) {
        error_ = std::strerror(errno);
        ok = false;
    }
    fd_ = -1;
    if (renameHere && ok && ::rename(tmp_.c_str(), path_.c_str()) != 0) {
        error_ = std::strerror(errno);
        ok = false;
    }
    // The old recording, if any, stays as it was; a temporary file that a signal did not
    // already put in place goes.
    if (!ok && renameHere) ::unlink(tmp_.c_str());
    if (!ok) error = error_;
    return ok;
}

void Recorder::write(const std::string& text) {
    if (inMemory_) {
        memory_ += text;
        written_ += static_cast<long>(text.size());
        return;
    }
    if (fd_ < 0 || !error_.empty()) return;
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = std::strerror(n < 0 ? errno : EIO);
            return;
        }
        done += static_cast<size_t>(n);
    }
    written_ += static_cast<long>(text.size());
}

void Recorder::pending(const std::string& body) { pending_.push_back(body); }

void Recorder::onKey(Key k, bool down) { pending(std::string("key ") + keyName(k) + (down ? " down" : " up")); }

void Recorder::onPointer(Vec2 pos) {
    if (pos == lastPointer_) return;
    lastPointer_ = pos;
    pending("pointer " + num(pos.x) + " " + num(pos.y));
}

void Recorder::onPointerButton(bool down) {
    pending("pointer " + num(lastPointer_.x) + " " + num(lastPointer_.y) + (down ? " down" : " up"));
}

void Recorder::onTouch(int id, TouchPhase phase, Vec2 pos) {
    pending("touch " + std::to_string(id) + " " + touchPhaseName(phase) + " " + num(pos.x) + " " + num(pos.y));
}

void Recorder::onText(std::string_view utf8) {
    if (!utf8.empty()) pending("text " + escapeText(utf8));
}

void Recorder::onTilt(float degrees) { pending("tilt " + num(degrees)); }

void Recorder::quitOnSignal(bool on) { gQuitOnSignal = on; }

void Recorder::frame(float dt) {
    if ((fd_ < 0 && !inMemory_) || !engine_) return;
    if (gQuitAsked) {
        gQuitAsked = 0;
        engine_->quit();
    }
    const Vec2 screen = engine_->screenSize();
    const std::string f = std::to_string(frame_) + " ";
    if (screen != lastScreen_) {
        lastScreen_ = screen;
        out_ += f + "screen " + std::to_string(static_cast<int>(screen.x)) + " " +
                std::to_string(static_cast<int>(screen.y)) + "\n";
    }
    out_ += f + "dt " + num(dt) + "\n";
    for (auto& p : pending_) out_ += f + p + "\n";
    pending_.clear();
    // A replay reads no more than this: the frames past it are not written (and said once).
    if (written_ + static_cast<long>(out_.size()) > kMaxScriptBytes) {
        if (!full_)
            engine_->log.write("The recording " + path_ + " stops at frame " + std::to_string(frame_) +
                               ": a replay reads at most " + std::to_string(kMaxScriptBytes / (1024 * 1024)) + " MB.");
        full_ = true;
        out_.clear();
    }
    // Whole frames, one write each: a kill leaves no half line behind.
    write(out_);
    out_.clear();
    ++frame_;
}

}  // namespace ot
