// The game's own costs, each measured on a real race (see BenchRace.hpp):
//   BM_Race/DAY            the race scene's whole frame, every component, no rendering
//   BM_Render/PHASE/HEIGHT the race rendered offscreen (EGL, Mesa) held in one scenery phase
//   BM_RenderedFrame/...   simulation, GUI and render of one frame together
//   BM_RaceFiveMinutesMemory  peak resident memory of a five-minute race
// Each benchmark ends by checking it measured a race, and fails otherwise.
//
// Heap allocations of a race with traffic, spawns included (operator new counted by the
// tests' counting allocator, linked in):
//   bench_game --count-allocs DAY FRAMES SEEDS
// Deterministic counts for callgrind (only the timed frames are collected):
//   valgrind --tool=callgrind --collect-atstart=no bench_game --count-race DAY FRAMES
//   valgrind --tool=callgrind --collect-atstart=no bench_game --count-render PHASE W H FRAMES [CAPTURE]
#include "BenchRace.hpp"
#include "LimitRenderer.hpp"

#include "platform/Dump.hpp"
#include "platform/gl/GlRenderer.hpp"
#include "platform/gl/Offscreen.hpp"

#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include "support/AllocCounter.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sys/resource.h>

namespace {

using Clock = std::chrono::steady_clock;
using bench::Race;

// Timed frames of one repetition: 100 s of race, well inside the day's 236 s.
constexpr int kRaceFrames = 6000;

double percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}

bool checkRacing(benchmark::State& state, const Race& r) {
    std::string why;
    if (r.racing(why)) return true;
    state.SkipWithError(("did not measure a race: " + why).c_str());
    return false;
}

void raceCounters(benchmark::State& state, const Race& r, int passedBefore) {
    state.counters["opponents"] = r.opponents();
    state.counters["speed"] = r.track->Velo;
    state.counters["grass_share"] = r.frames ? static_cast<double>(r.grassFrames) / static_cast<double>(r.frames) : 0;
    state.counters["cars_passed"] = passedBefore - r.car->nCars;
    state.counters["crashes"] = r.crashes;
    state.counters["objects"] = r.engine->scene()->liveObjects();
}

// One repetition: a fresh race on the day, then kRaceFrames frames timed one by one.
void BM_Race(benchmark::State& state) {
    const int day = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Race r = bench::startRace(day);
        const int before = r.car->nCars;
        std::vector<double> us;
        us.reserve(kRaceFrames);
        double total = 0;
        for (int i = 0; i < kRaceFrames; ++i) {
            r.drive();
            const auto t0 = Clock::now();
            r.step();
            const double t = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
            us.push_back(t);
            total += t;
            ++r.frames;
            if (r.car->grama) ++r.grassFrames;
        }
        state.SetIterationTime(total * 1e-6);
        state.counters["fps"] = kRaceFrames / (total * 1e-6);
        state.counters["p50_us"] = percentile(us, 0.50);
        state.counters["p99_us"] = percentile(us, 0.99);
        state.counters["max_us"] = percentile(us, 1.0);
        raceCounters(state, r, before);
        if (!checkRacing(state, r)) return;
    }
}
BENCHMARK(BM_Race)->Arg(1)->Arg(5)->Arg(19)->Iterations(1)->Repetitions(7)->UseManualTime()->Unit(
    benchmark::kMicrosecond);

// The race held in one scenery phase (2 day, 13 night, 14 fog) while it goes on.
void holdPhase(Race& r, int phase) {
    r.track->cenario = phase;
    r.track->timeMudaTempo = 30;
}

// Render frame times (render plus glFinish) at a height with the 16:9 width.
void BM_Render(benchmark::State& state) {
    const int phase = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1)), w = h * 16 / 9;
    std::string error;
    auto off = ot::createOffscreen(w, h, error);
    if (!off) {
        state.SkipWithError(error.c_str());
        return;
    }
    Race r = bench::startRace(1, 5, 900, w, h);
    std::vector<double> ms;
    ms.reserve(4096);
    for (auto _ : state) {
        holdPhase(r, phase);
        r.play();
        const auto t0 = Clock::now();
        off->render(*r.engine->scene(), &r.engine->gui);
        off->finish();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    state.counters["median_ms"] = percentile(ms, 0.5);
    state.counters["p95_ms"] = percentile(ms, 0.95);
    state.counters["draw_calls"] = off->drawCalls();
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    state.counters["peak_rss_mb"] = ru.ru_maxrss / 1024.0;
    checkRacing(state, r);
}
BENCHMARK(BM_Render)->ArgsProduct({{2, 13, 14}, {720, 1080}})->Unit(benchmark::kMillisecond)->Iterations(200);

// Simulation, GUI and render of one frame (what a host does between two swaps).
void BM_RenderedFrame(benchmark::State& state) {
    const int phase = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1)), w = h * 16 / 9;
    std::string error;
    auto off = ot::createOffscreen(w, h, error);
    if (!off) {
        state.SkipWithError(error.c_str());
        return;
    }
    Race r = bench::startRace(1, 5, 900, w, h);
    r.engine->setRenderer(off.get());
    std::vector<double> ms;
    ms.reserve(4096);
    for (auto _ : state) {
        holdPhase(r, phase);
        const auto t0 = Clock::now();
        r.play();
        off->finish();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    r.engine->setRenderer(nullptr);
    state.counters["min_ms"] = percentile(ms, 0);
    state.counters["median_ms"] = percentile(ms, 0.5);
    state.counters["p95_ms"] = percentile(ms, 0.95);
    state.counters["max_ms"] = percentile(ms, 1);
    checkRacing(state, r);
}
BENCHMARK(BM_RenderedFrame)->ArgsProduct({{2}, {720, 1080}})->Unit(benchmark::kMillisecond)->Iterations(200);

// Five minutes of seeded race, headless: peak resident memory of this process.
void BM_RaceFiveMinutesMemory(benchmark::State& state) {
    for (auto _ : state) {
        Race r = bench::startRace(1, 11, 0);
        for (long f = 0; f < 5 * 60 * 60; ++f) {
            if (!r.inRace()) break;
            r.play();
        }
        benchmark::DoNotOptimize(r.engine->scene()->liveObjects());
    }
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    state.counters["peak_rss_mb"] = ru.ru_maxrss / 1024.0;
}
BENCHMARK(BM_RaceFiveMinutesMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// --count-race DAY FRAMES: the frames of a race collected under callgrind, nothing else.
int countRace(int day, int frames) {
    Race r = bench::startRace(day);
    const int before = r.car->nCars;
    for (int i = 0; i < frames; ++i) {
        r.drive();  // the player is not the game: not counted
        CALLGRIND_TOGGLE_COLLECT;
        r.step();
        CALLGRIND_TOGGLE_COLLECT;
        ++r.frames;
        if (r.car->grama) ++r.grassFrames;
    }
    std::string why;
    const bool ok = r.racing(why);
    std::printf(
        "{\"day\":%d,\"frames\":%d,\"racing\":%s,\"why\":\"%s\",\"opponents\":%d,\"speed\":%.3f,"
        "\"grass_share\":%.3f,\"cars_passed\":%d,\"crashes\":%ld}\n",
        day, frames, ok ? "true" : "false", why.c_str(), r.opponents(), r.track->Velo,
        static_cast<double>(r.grassFrames) / frames, before - r.car->nCars, r.crashes);
    return ok ? 0 : 1;
}

// --count-render PHASE W H FRAMES [CAPTURE]: render calls collected under callgrind; with
// CAPTURE, writes the last frame's picture (CAPTURE.png) and its record (CAPTURE.frame)
// for the limit program.
int countRender(int phase, int w, int h, int frames, const char* capture) {
    std::string error;
    auto off = ot::createOffscreen(w, h, error);
    if (!off) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    Race r = bench::startRace(1, 5, 900, w, h);
    for (int i = 0; i < frames + 1; ++i) {
        holdPhase(r, phase);
        r.play();
        if (i == 0) {  // the first render uploads textures and sets up: not a steady frame
            off->render(*r.engine->scene(), &r.engine->gui);
            off->finish();
            continue;
        }
        CALLGRIND_TOGGLE_COLLECT;
        off->render(*r.engine->scene(), &r.engine->gui);
        off->finish();
        CALLGRIND_TOGGLE_COLLECT;
    }
    if (capture) {
        std::vector<unsigned char> record;
        off->glRenderer()->captureNextFrame(&record);
        off->render(*r.engine->scene(), &r.engine->gui);
        std::ofstream out(std::string(capture) + ".frame", std::ios::binary);
        out.write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));
        off->savePng(std::string(capture) + ".png");
    }
    std::string why;
    const bool ok = r.racing(why);
    std::printf("{\"phase\":%d,\"frames\":%d,\"draw_calls\":%d,\"racing\":%s,\"why\":\"%s\"}\n", phase, frames,
                off->drawCalls(), ok ? "true" : "false", why.c_str());
    return ok ? 0 : 1;
}

// Pixels of the bound framebuffer, rows bottom first.
std::vector<std::uint8_t> readFramebuffer(int w, int h) {
    std::vector<std::uint8_t> px(static_cast<size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

// Channels of two pictures that differ by more than rounding (1); the first such pixel
// goes to stderr, with both colours.
long beyondRounding(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int w) {
    long n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (std::abs(a[i] - b[i]) > 1) {
            if (n++ == 0) {
                const size_t p = i / 4 * 4;
                std::fprintf(stderr, "pixel %zu,%zu (from the bottom): game %d %d %d %d, limit %d %d %d %d\n",
                             p / 4 % w, p / 4 / w, a[p], a[p + 1], a[p + 2], a[p + 3], b[p], b[p + 1], b[p + 2],
                             b[p + 3]);
            }
        }
    return n + static_cast<long>(a.size() != b.size());
}

// --pairs PHASE W H PAIRS FRAMES: the game's render and the limit's drawing of the same
// frame, timed in one process on one GL context, interleaved: FRAMES renders of the race as
// it goes on (its simulation steps are not timed), then FRAMES draws by the limit of a
// frame recorded from it, PAIRS times. Before and after, the limit's picture of the game's
// current frame must equal the game's own.
int pairs(int phase, int w, int h, int pairCount, int frames) {
    std::string error;
    auto off = ot::createOffscreen(w, h, error);
    if (!off) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    Race r = bench::startRace(1, 5, 900, w, h);
    auto renderGame = [&] {
        off->render(*r.engine->scene(), &r.engine->gui);
        off->finish();
    };
    renderGame();
    // The limit draws into the picture the game's render leaves bound (with OT_MSAA through
    // a multisampled framebuffer of its own, resolved into it, as the game does).
    GLint picture = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &picture);
    const char* msaa = std::getenv("OT_MSAA");
    limit::Target target(w, h, msaa ? std::atoi(msaa) : 0, static_cast<GLuint>(picture));
    auto drawLimit = [&](limit::LimitRenderer& l) {
        target.begin();
        l.draw();
        target.end();
    };
    // Records the frame about to be drawn and checks the limit draws it to the pixel.
    auto samePicture = [&](std::vector<unsigned char>& bytes, ot::frame::Record& rec, limit::LimitRenderer& lim) {
        off->glRenderer()->captureNextFrame(&bytes);
        renderGame();
        const auto game = readFramebuffer(w, h);
        if (!ot::frame::read(bytes, rec)) return -1L;
        std::string err;
        if (!lim.setUp(rec, err)) return -1L;
        drawLimit(lim);
        glFinish();
        return beyondRounding(game, readFramebuffer(w, h), w);
    };
    for (int i = 0; i < 5; ++i) {
        holdPhase(r, phase);
        r.play();
        renderGame();  // first uploads and shader variants
    }
    std::vector<unsigned char> bytes;
    ot::frame::Record rec;
    limit::LimitRenderer lim;
    const long before = samePicture(bytes, rec, lim);
    for (int i = 0; i < 3; ++i) drawLimit(lim);
    glFinish();
    std::vector<double> gameMs, limitMs, ratios;
    for (int p = 0; p < pairCount; ++p) {
        std::vector<double> g, l;
        for (int f = 0; f < frames; ++f) {
            holdPhase(r, phase);
            r.play();
            const auto t0 = Clock::now();
            renderGame();
            g.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        for (int f = 0; f < frames; ++f) {
            const auto t0 = Clock::now();
            drawLimit(lim);
            glFinish();
            l.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        gameMs.push_back(percentile(g, 0.5));
        limitMs.push_back(percentile(l, 0.5));
        ratios.push_back(gameMs.back() / limitMs.back());
    }
    std::vector<unsigned char> bytesAfter;
    ot::frame::Record recAfter;
    limit::LimitRenderer limAfter;
    const long after = samePicture(bytesAfter, recAfter, limAfter);
    std::string why;
    const bool ok = r.racing(why);
    auto list = [](const std::vector<double>& v) {
        std::string s = "[";
        for (size_t i = 0; i < v.size(); ++i) {
            if (i) s += ',';
            s += std::to_string(v[i]);
        }
        return s + "]";
    };
    std::printf(
        "{\"phase\":%d,\"width\":%d,\"height\":%d,\"multisampled_limit\":%s,\"draw_calls\":%d,\"limit_draws\":%d,"
        "\"pixels_beyond_rounding_before\":%ld,\"pixels_beyond_rounding_after\":%ld,\"racing\":%s,\"why\":\"%s\","
        "\"game_ms\":%s,\"limit_ms\":%s,\"ratios\":%s}\n",
        phase, w, h, target.multisampled() ? "true" : "false", off->drawCalls(), lim.stats().draws, before, after,
        ok ? "true" : "false", why.c_str(), list(gameMs).c_str(), list(limitMs).c_str(), list(ratios).c_str());
    return ok && before == 0 && after == 0 ? 0 : 1;
}

// --count-allocs DAY FRAMES SEEDS: the autopilot races FRAMES frames on DAY's traffic for each
// seed, with operator new counted in each frame (the driver's decision included); one JSON
// line: allocations a frame per seed, copies made and removed, and whether it was a race.
int countAllocs(int day, int frames, int seeds) {
    std::string per = "[", why;
    long spawns = 0;
    bool ok = true;
    for (int s = 1; s <= seeds; ++s) {
        Race r = bench::startRace(day, static_cast<unsigned>(s));
        const long changes = r.engine->scene()->structuralChanges();
        ot::test::allocations = 0;
        ot::test::countingAllocations = true;
        for (int f = 0; f < frames && r.inRace(); ++f) r.play();
        ot::test::countingAllocations = false;
        spawns += r.engine->scene()->structuralChanges() - changes;
        // A race still on (a crash pause at the last frame slows the car, and counts too, as
        // does a car slowed in traffic that still moves: the row measures spawns, not speed).
        std::string whyNot;
        const bool racing = r.racing(whyNot) || (r.inRace() && !r.track->gameOver && r.opponents() > 0 &&
                                                 (r.car->pauseBatida || r.track->Velo > 0.1f));
        if (!racing) why = whyNot;
        ok = ok && racing;
        if (s > 1) per += ',';
        per += std::to_string(static_cast<double>(ot::test::allocations.load()) / frames);
    }
    std::printf(
        "{\"frames\":%d,\"seeds\":%d,\"spawns_and_removals\":%ld,\"allocs_per_frame\":%s],\"racing\":%s,"
        "\"why\":\"%s\"}\n",
        frames, seeds, spawns, per.c_str(), ok ? "true" : "false", why.c_str());
    return ok && spawns > 0 ? 0 : 1;
}

// --dump-race DAY FRAMES: the whole state every 100 frames (JSON lines), to compare a
// seeded race before and after a change to the engine.
int dumpRace(int day, int frames) {
    Race r = bench::startRace(day);
    for (int i = 0; i < frames; ++i) {
        r.play();
        if (i % 100 == 99) std::printf("%s\n", ot::dumpFrame(*r.engine, i, {}).dump().c_str());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 7 && std::strcmp(argv[1], "--pairs") == 0)
        return pairs(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
                     std::atoi(argv[6]));
    if (argc >= 4 && std::strcmp(argv[1], "--dump-race") == 0) return dumpRace(std::atoi(argv[2]), std::atoi(argv[3]));
    if (argc >= 5 && std::strcmp(argv[1], "--count-allocs") == 0)
        return countAllocs(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
    if (argc >= 4 && std::strcmp(argv[1], "--count-race") == 0)
        return countRace(std::atoi(argv[2]), std::atoi(argv[3]));
    if (argc >= 6 && std::strcmp(argv[1], "--count-render") == 0)
        return countRender(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
                           argc > 6 ? argv[6] : nullptr);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
