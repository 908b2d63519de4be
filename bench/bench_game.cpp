// The game's own costs: the race simulation (every component, no rendering) and the race
// rendered offscreen at 1280 × 720 in a day phase, at night and in the fog.
#include "platform/Engine.hpp"
#include "platform/gl/GlRenderer.hpp"
#include "platform/gl/Offscreen.hpp"
#include "state/GameControles.hpp"
#include "track/PistaLines.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/resource.h>

namespace {

using Clock = std::chrono::steady_clock;
const float kDt = 1.0f / 60.0f;

std::string dataDir() {
    const char* d = std::getenv("OVERTAKE_DATA");
    return d ? d : OT_BENCH_DATA_DIR;
}

// A seeded race with the throttle held and a little weaving, so traffic spawns and passes.
std::unique_ptr<ot::Engine> race(unsigned seed = 5) {
    GameControles::resetDefaults();
    auto e = std::make_unique<ot::Engine>(dataDir());
    e->random.seed(seed);
    e->setScreenSize(1280, 720);
    e->loadSceneNow("PlayCarComum");
    e->input.setKey(ot::Key::W, true);
    return e;
}

void frame(ot::Engine& e, long f) {
    if (f % 300 == 100) e.input.setKey(ot::Key::A, true);
    if (f % 300 == 130) e.input.setKey(ot::Key::A, false);
    e.input.finishEvents();
    e.frame(kDt);
    e.input.endFrame();
}

PistaLines* track(ot::Engine& e) {
    PistaLines* p = nullptr;
    e.scene()->visit([&](ot::SceneObject& o) {
        if (!p) p = o.get<PistaLines>();
    });
    return p;
}

void BM_RaceSimulation(benchmark::State& state) {
    auto e = race();
    long f = 0;
    for (int i = 0; i < 600; ++i) frame(*e, f++);  // up to speed, traffic about
    for (auto _ : state) frame(*e, f++);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["objects"] = e->scene()->liveObjects();
}
BENCHMARK(BM_RaceSimulation)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Render frame times with the race held in one scenery phase.
void renderPhase(benchmark::State& state, int phase, const std::string& capture) {
    std::string error;
    auto off = ot::createOffscreen(1280, 720, error);
    if (!off) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto e = race();
    long f = 0;
    for (int i = 0; i < 600; ++i) frame(*e, f++);
    PistaLines* p = track(*e);
    std::vector<double> ms;
    ms.reserve(4096);
    for (auto _ : state) {
        if (p) {
            p->cenario = phase;
            p->timeMudaTempo = 30;
        }
        frame(*e, f++);
        const auto t0 = Clock::now();
        off->render(*e->scene(), &e->gui);
        off->finish();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    if (!capture.empty() && off->glRenderer()) {
        // The triangles of this frame, for the limit program.
        std::vector<float> tris;
        off->glRenderer()->captureNextFrame(&tris);
        off->render(*e->scene(), nullptr);
        std::ofstream out(capture, std::ios::binary);
        out.write(reinterpret_cast<const char*>(tris.data()), static_cast<std::streamsize>(tris.size() * sizeof(float)));
        off->savePng(capture + ".png");
    }
    std::sort(ms.begin(), ms.end());
    if (!ms.empty()) {
        state.counters["median_ms"] = ms[ms.size() / 2];
        state.counters["p95_ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
    }
    state.counters["draw_calls"] = off->drawCalls();
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    state.counters["peak_rss_mb"] = ru.ru_maxrss / 1024.0;
}
// OT_CAPTURE=PREFIX writes PREFIX.day, PREFIX.night and PREFIX.fog for the limit program.
std::string capturePath(const char* phase) {
    const char* p = std::getenv("OT_CAPTURE");
    return p ? std::string(p) + "." + phase : std::string();
}
void BM_RenderDay(benchmark::State& s) { renderPhase(s, 2, capturePath("day")); }
void BM_RenderNight(benchmark::State& s) { renderPhase(s, 13, capturePath("night")); }
void BM_RenderFog(benchmark::State& s) { renderPhase(s, 14, capturePath("fog")); }
BENCHMARK(BM_RenderDay)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_RenderNight)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_RenderFog)->Unit(benchmark::kMillisecond)->Iterations(300);

// Five minutes of seeded race, headless: peak resident memory of this process.
void BM_RaceFiveMinutesMemory(benchmark::State& state) {
    for (auto _ : state) {
        auto e = race(11);
        for (long f = 0; f < 5 * 60 * 60; ++f) frame(*e, f);
        benchmark::DoNotOptimize(e->scene()->liveObjects());
    }
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    state.counters["peak_rss_mb"] = ru.ru_maxrss / 1024.0;
}
BENCHMARK(BM_RaceFiveMinutesMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
