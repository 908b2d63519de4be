/*
 * Judges a recorded race by replaying it in a separate process with limits on CPU time and memory.
 * On the board's side verifyInChild hands the recording over in a memory file, starts the program
 * again with --verify and reads one line of JSON back. In the child runVerifyChild limits itself,
 * then parses, checks and replays the recording and prints the verdict. The two sides agree on the
 * flags, written by spawnVerifier and parsed by runVerifyChild, and on the JSON keys, written by
 * toJson and read by verdictOf, so each pair has to change together.
 */
#include "board/Verify.hpp"

#include "app/FixedStep.hpp"
#include "app/Host.hpp"
#include "app/InputScript.hpp"
#include "app/Parse.hpp"
#include "platform/BuildFlags.hpp"
#include "platform/Engine.hpp"
#include "platform/SceneLoader.hpp"
#include "app/daily/RunTally.hpp"
#include "state/Guardados.hpp"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <poll.h>
#include <algorithm>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace board {

namespace {

using ot::kAddressSanitizer;

// Leaves ok at its default, which callers take as a refusal. The code is a fixed word for
// programs, the message a sentence for people.
Verdict refuse(std::string code, std::string message) {
    Verdict v;
    v.code = std::move(code);
    v.message = std::move(message);
    return v;
}

// A refusal and a result carry different keys. verdictOf asks for them with at(), which throws on
// a missing one, so a key renamed on one side alone turns good replays into verifier_failed.
nlohmann::json toJson(const Verdict& v) {
    if (!v.ok) return {{"ok", false}, {"code", v.code}, {"message", v.message}};
    return {{"ok", true},         {"distance", v.distance}, {"day", v.day}, {"cars", v.cars},
            {"timeMs", v.timeMs}, {"frames", v.frames},     {"end", v.end}};
}

// What a recording must be before it is worth replaying: the board's version, the date's
// seed, the race scene, the game's own frame time, and within the bounds.
Verdict check(const ot::InputScript& script, const VerifyRequest& req, const RecordingLimits& lim) {
    // These tests need no engine, so a recording that fails one costs no replay. The first failure
    // is the one reported.
    if (!script.cutNote().empty()) return refuse("truncated", "the recording is incomplete (" + script.cutNote() + ")");
    if (script.version().empty()) return refuse("not_replayable", "the recording does not say which game made it");
    if (script.version() != req.version)
        return refuse("wrong_version", "the recording was made by overtake " + ot::printable(script.version(), 20) +
                                           "; this board verifies overtake " + req.version);
    unsigned seed = 0;
    if (!script.seed(seed)) return refuse("not_replayable", "the recording has no seed line");
    if (seed != req.seed)
        return refuse("wrong_date", "the recording's seed " + std::to_string(seed) + " is not that date's daily seed " +
                                        std::to_string(req.seed));
    if (script.scene() != daily::kRaceScene)
        return refuse("not_replayable",
                      "the recording does not start in the race (scene " + ot::printable(script.scene(), 30) + ")");
    // Frames count from 0, hence the + 1. With a limit of 1000, last frame 999 passes and last
    // frame 1000 is refused as 1001 frames.
    if (script.lastFrame() >= lim.frames)
        return refuse("too_long", "the recording has " + std::to_string(script.lastFrame() + 1) + " frames; at most " +
                                      std::to_string(lim.frames) + " are taken");
    // Narrowed to float, the type replay steps with, so that the exact comparison below can hold.
    // The comparison has no tolerance: a slightly different frame time is a different game.
    const float step = static_cast<float>(ot::FixedStep::kStep);
    // Runs over the whole recording, not per frame. It is raised before the comparison, so a limit
    // of 3 lets three touches through and refuses at the fourth.
    long touches = 0;
    for (const auto& [frame, evs] : script.events())
        for (const ot::ScriptEvent& e : evs) {
            if (e.kind == ot::ScriptEvent::FrameTime && e.dt >= 0 && e.dt != step)
                return refuse("bad_frame_time",
                              "frame " + std::to_string(frame) + " has a frame time other than the game's 1/60 s");
            // Fingers down at once are bounded by the reader; these are all its touch lines.
            if (e.kind == ot::ScriptEvent::TouchEv && ++touches > lim.touchEvents)
                return refuse("too_many_touches",
                              "the recording has more than " + std::to_string(lim.touchEvents) + " touch events");
        }
    // Says no more than that the replay may start; the caller overwrites it with replay's verdict,
    // which has the figures.
    return Verdict{true, {}, {}, 0, 0, 0, 0, 0, {}};
}

// Plays the recording through a fresh engine and reads the result off the race itself. Expects a
// script that check has passed. Screen, dpi, seed and settings are in place before the scene
// loads, so whatever loading takes from them is already the recording's.
Verdict replay(const std::string& dataDir, const ot::InputScript& script, const VerifyRequest& req) {
    ot::Engine engine(dataDir);
    engine.log.echo = false;
    // A starting size; the feed below replaces it on frames for which the recording gives a
    // screen.
    engine.setScreenSize(1280, 720);
    engine.setDpi(req.dpi);
    unsigned seed = 0;
    // The result needs no test, since check has refused recordings without a seed.
    script.seed(seed);
    engine.random.seed(seed);
    if (!script.settings().empty()) {
        std::string why, notes;
        if (!guardados::readSettings(script.settings(), engine.input, why, notes))
            return refuse("not_replayable", "the recorded settings are " + why);
    }
    try {
        engine.loadSceneNow(script.scene());
    } catch (const std::exception& e) {
        return refuse("verifier_failed", std::string("the board cannot load the race: ") + e.what());
    }
    ot::Host host(engine);
    // The replay feed of the game's hosts (app/App.cpp's replayFeed, which the board does not
    // link: it brings the window along).
    host.feed = [&script, &engine](long f, ot::Input& in) {
        int sw = 0, sh = 0;
        // The size changes before the frame's input is applied, so touches meet the screen they
        // were made on.
        if (script.screen(f, sw, sh)) engine.setScreenSize(sw, sh);
        script.apply(f, in);
        // The -1 stands for a frame with no time of its own.
        return script.frameTime(f, -1.0f);
    };
    daily::RunTally tally;
    const long frames = script.lastFrame() + 1;
    const float step = static_cast<float>(ot::FixedStep::kStep);
    try {
        // Stops at the first of three: the recording runs out, the race ends, or the game asks to
        // quit. Input recorded after the end of the race is not played.
        for (long f = 0; f < frames && !tally.ended() && !engine.quitRequested(); ++f) {
            host.gameFrame(step, false);
            // After the frame, so that the tally sees the state the frame left.
            tally.afterFrame(engine);
        }
    } catch (const std::exception& e) {
        return refuse("verifier_failed", std::string("the replay failed: ") + e.what());
    }
    // Also reached when the game quit before the race was over.
    if (!tally.ended())
        return refuse("not_ended", "the race has not ended when the recording stops (frame " + std::to_string(frames) +
                                       "): a run ends lost or given up");
    const daily::RunResult& r = tally.result();
    Verdict v;
    v.ok = true;
    v.distance = r.distance;
    v.day = r.day;
    v.cars = r.cars;
    v.timeMs = r.timeMs();
    v.frames = r.frames;
    v.end = daily::endName(r.end);
    return v;
}

// Reaching the soft CPU limit raises SIGXCPU, the hard one SIGKILL; verifyInChild reads either as
// too costly.
void limit(int resource, rlim_t soft, rlim_t hard) {
    struct rlimit rl {
        soft, hard
    };
    ::setrlimit(resource, &rl);
}

}  // namespace

// The child's whole life: arguments, limits, reading, verdict. It returns 0 whenever it prints a
// verdict, a refusal included, and 2 for bad arguments, when it prints none on stdout.
int runVerifyChild(int argc, char** argv) {
    // A verifier never outlives its board.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    VerifyRequest req;
    RecordingLimits lim;
    std::string dataDir;
    // Used when the flags are absent; spawnVerifier passes both.
    long cpu = 10, memMb = 512;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--verify") continue;
        // Each flag but --verify takes the next argument as its value. A flag at the very end gets
        // an empty one.
        const std::string v = i + 1 < argc ? argv[++i] : "";
        long n = 0;
        // Tried on text values too; num matters just for the flags that test it, and a numeric
        // flag with a bad value falls through to the error.
        const bool num = ot::parseLong(v, n);
        if (a == "--data") dataDir = v;
        else if (a == "--game-version") req.version = v;
        else if (a == "--seed" && num) req.seed = static_cast<std::uint32_t>(n);
        else if (a == "--dpi" && num) req.dpi = static_cast<float>(n);
        else if (a == "--max-bytes" && num) lim.bytes = n;
        else if (a == "--max-frames" && num) lim.frames = n;
        else if (a == "--max-touches" && num) lim.liveTouches = static_cast<int>(n);
        else if (a == "--cpu-seconds" && num) cpu = n;
        else if (a == "--memory-mb" && num) memMb = n;
        else {
            std::cerr << "overtake-board --verify: unknown or bad argument " << a << "\n";
            return 2;
        }
    }
    // The limits hold before a byte of the recording is read. AddressSanitizer reserves
    // terabytes of address space: its builds do without the memory limit.
    limit(RLIMIT_CPU, static_cast<rlim_t>(cpu), static_cast<rlim_t>(cpu + 1));
    // Shifting by 20 turns megabytes into bytes: 512 becomes 536870912. Past the limit allocations
    // fail, which C++ code sees as std::bad_alloc.
    if (!kAddressSanitizer) limit(RLIMIT_AS, static_cast<rlim_t>(memMb) << 20, static_cast<rlim_t>(memMb) << 20);
    limit(RLIMIT_FSIZE, 1 << 16, 1 << 16);  // room for the verdict, nothing more
    limit(RLIMIT_CORE, 0, 0);

    std::string text;
    char buf[65536];
    for (;;) {
        // Reads stdin to its end. A read error ends the loop like the end of input, and the parser
        // judges what has arrived.
        const ssize_t n = ::read(0, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buf, static_cast<size_t>(n));
        // Stops as soon as the limit is passed, so text exceeds it by one buffer at most, and the
        // test below then refuses it.
        if (static_cast<long>(text.size()) > lim.bytes) break;
    }
    Verdict v;
    if (static_cast<long>(text.size()) > lim.bytes) {
        v = refuse("too_large", "the recording is larger than " + std::to_string(lim.bytes) + " bytes");
    } else {
        try {
            // The reader --replay uses, with its own bounds and the board's on bytes.
            ot::ScriptLimits bounds;
            bounds.maxBytes = lim.bytes;
            // The smaller of the two, so the flag can lower the reader's own bound but not raise
            // it.
            bounds.maxTouches = std::min(lim.liveTouches, bounds.maxTouches);
            const ot::InputScript script = ot::InputScript::parse(text, true, bounds);
            v = check(script, req, lim);
            // The engine is built just for a recording that passed check.
            if (v.ok) v = replay(dataDir, script, req);
        } catch (const std::bad_alloc&) {
            // std::bad_alloc is itself a std::exception, so its handler has to stand before the
            // general one.
            v = refuse("too_costly", "the recording needs more memory than a run may use");
        } catch (const std::exception& e) {
            // The reader stops a recording with more fingers down than the game can hold.
            const bool touches = std::string(e.what()).find("touches down at once") != std::string::npos;
            // The code is picked by the reader's wording. If that message changes, the refusal
            // falls back to not_replayable.
            v = refuse(touches ? "too_many_touches" : "not_replayable",
                       std::string("the recording does not replay: ") + e.what());
        }
    }
    // One line, since verdictOf parses up to the first line break; a break inside a message is
    // escaped by the JSON.
    std::cout << toJson(v).dump() << "\n" << std::flush;
    return 0;
}

namespace {

// A memory file holding the recording, read from its start; -1 when none can be made.
int memoryFile(const std::string& data) {
    // Close-on-exec keeps the file out of other programs the board starts; the copy spawnVerifier
    // makes as stdin does not carry the flag.
    const int fd = ::memfd_create("recording", MFD_CLOEXEC);
    if (fd < 0) return -1;
    size_t done = 0;
    while (done < data.size()) {
        // A write may take just part of the data, so it goes on from where the last one stopped.
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            return -1;
        }
        done += static_cast<size_t>(n);
    }
    ::lseek(fd, 0, SEEK_SET);
    // The child's stdin shares this descriptor's position, which the writing left at the end;
    // without the rewind it would read nothing.
    return fd;
}

// Starts the board's own binary as a verifier, stdin from in, stdout into out; its errno
// when it cannot.
int spawnVerifier(const VerifierSetup& setup, const VerifyRequest& req, int in, int out, pid_t& pid) {
    // Named strings, because args below holds bare pointers into them and they must live until
    // posix_spawn returns. The dpi is rounded to the nearest whole number, 159.6 to 160, as the
    // child parses whole numbers.
    const std::string seed = std::to_string(req.seed), dpi = std::to_string(static_cast<int>(req.dpi + 0.5f));
    const std::string bytes = std::to_string(setup.limits.bytes), frames = std::to_string(setup.limits.frames);
    const std::string touches = std::to_string(setup.limits.liveTouches), cpu = std::to_string(setup.cpuSeconds);
    const std::string mem = std::to_string(setup.memoryMb);
    std::vector<const char*> args = {setup.program.c_str(),
                                     "--verify",
                                     "--data",
                                     setup.dataDir.c_str(),
                                     "--game-version",
                                     req.version.c_str(),
                                     "--seed",
                                     seed.c_str(),
                                     "--dpi",
                                     dpi.c_str(),
                                     "--max-bytes",
                                     bytes.c_str(),
                                     "--max-frames",
                                     frames.c_str(),
                                     "--max-touches",
                                     touches.c_str(),
                                     "--cpu-seconds",
                                     cpu.c_str(),
                                     "--memory-mb",
                                     mem.c_str(),
                                     nullptr};
    // The actions run in the child in the order they are added: in and out must be copied to 0 and
    // 1 before everything from 3 up is closed, or there would be nothing left to copy.
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in, 0);
    posix_spawn_file_actions_adddup2(&fa, out, 1);
    // The child's stderr is dropped, so a refusal reaches the board through the JSON line alone.
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    // Nothing else of the board (client sockets, the store) reaches the child.
    posix_spawn_file_actions_addclosefrom_np(&fa, 3);
    // posix_spawn returns the error number instead of setting errno, so the caller passes rc to
    // strerror.
    const int rc =
        ::posix_spawn(&pid, setup.program.c_str(), &fa, nullptr, const_cast<char* const*>(args.data()), environ);
    posix_spawn_file_actions_destroy(&fa);
    return rc;
}

// What the child prints until it closes its end or the deadline passes (late).
std::string readReply(int fd, std::chrono::steady_clock::time_point deadline, bool& late) {
    std::string reply;
    late = false;
    for (;;) {
        // Worked out anew each round, so interrupted polls and small pieces of output cannot
        // stretch the deadline. Less than a whole millisecond left counts as late.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            late = true;
            return reply;
        }
        pollfd p{fd, POLLIN, 0};
        const int pr = ::poll(&p, 1, static_cast<int>(left));
        // A timeout or an interrupted poll goes back to the top, where the clock decides.
        if (pr <= 0) continue;
        char buf[4096];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        // A read of 0 comes once no process holds the write end any more, which is why
        // verifyInChild closes its own copy before calling this.
        if (n <= 0) return reply;
        // Past 64 KiB the output is still read but dropped, so the child does not block on a full
        // pipe. The reply holds at most 65535 + 4096 = 69631 bytes.
        if (reply.size() < 65536) reply.append(buf, static_cast<size_t>(n));
    }
}

// The child's verdict line, or why there is none (its exit status).
Verdict verdictOf(const std::string& reply, int status) {
    try {
        // Without a line break find gives npos and the whole reply is parsed. An empty or cut
        // reply throws and is explained from the exit status below.
        const auto j = nlohmann::json::parse(reply.substr(0, reply.find('\n')));
        Verdict v;
        v.ok = j.at("ok").get<bool>();
        if (!v.ok) {
            v.code = j.at("code").get<std::string>();
            v.message = j.at("message").get<std::string>();
            return v;
        }
        v.distance = j.at("distance").get<int>();
        v.day = j.at("day").get<int>();
        v.cars = j.at("cars").get<int>();
        v.timeMs = j.at("timeMs").get<long>();
        v.frames = j.at("frames").get<long>();
        v.end = j.at("end").get<std::string>();
        return v;
    } catch (const std::exception&) {
        // No verdict: the child died on the recording.
        if (WIFSIGNALED(status))
            return refuse("not_replayable", "the replay stopped (signal " + std::to_string(WTERMSIG(status)) + ")");
        // The child exited by itself without a readable verdict, as it does with status 2 on a bad
        // argument.
        return refuse("verifier_failed", "the verifier gave no verdict");
    }
}

}  // namespace

// Runs one verification from start to end and blocks until the child is gone. Its own failures
// come back as verifier_failed, separate from the refusals that concern the recording.
Verdict verifyInChild(const VerifierSetup& setup, const VerifyRequest& req) {
    // The child tests the same limit; testing here first saves starting it.
    if (static_cast<long>(req.recording.size()) > setup.limits.bytes)
        return refuse("too_large", "the recording is larger than " + std::to_string(setup.limits.bytes) + " bytes");
    // The recording goes in through a memory file: no pipe to keep fed while the child runs.
    const int in = memoryFile(req.recording);
    if (in < 0) return refuse("verifier_failed", std::string("no memory file: ") + std::strerror(errno));
    int out[2];
    // Close-on-exec on both ends, so that another program started meanwhile does not inherit the
    // write end and hold the pipe open.
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in);
        return refuse("verifier_failed", std::string("no pipe: ") + std::strerror(errno));
    }
    pid_t pid = 0;
    const int rc = spawnVerifier(setup, req, in, out[1], pid);
    ::close(in);
    ::close(out[1]);
    // By now the board's copies of the recording and of the write end are closed on either
    // outcome; on failure the read end is what remains to close.
    if (rc != 0) {
        ::close(out[0]);
        return refuse("verifier_failed", std::string("cannot start the verifier: ") + std::strerror(rc));
    }
    // A child stuck off the CPU (it should not be) is stopped after twice its CPU time.
    bool late = false;
    // With 10 s of CPU the deadline is 2 * 10 + 2 = 22 s of real time. It catches a child that
    // waits without using the CPU, which the CPU limit does not count.
    const std::string reply =
        readReply(out[0], std::chrono::steady_clock::now() + std::chrono::seconds(2 * setup.cpuSeconds + 2), late);
    ::close(out[0]);
    // Before waitpid, which would otherwise wait on a stuck child. The pid still belongs to the
    // child, because it has not been reaped yet.
    if (late) ::kill(pid, SIGKILL);
    int status = 0;
    // Needed on the good path too: it collects the exit status and leaves no zombie behind.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    // Comes before the reply is looked at, so a child stopped by a limit is refused whatever it
    // printed. With 10 s of CPU, SIGXCPU comes at 10 s and SIGKILL at 11 s.
    if (late || (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL)))
        return refuse("too_costly", "the replay needs more than " + std::to_string(setup.cpuSeconds) + " s of CPU or " +
                                        std::to_string(setup.memoryMb) + " MB of memory");
    return verdictOf(reply, status);
}

}  // namespace board
