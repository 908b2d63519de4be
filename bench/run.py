"""The benchmarks' table (called by bench/run with the build folder).

Every wall-clock figure is given as min / median / max of its runs; the render is measured
against the limit interleaved (game, limit, game, limit ... in one process), and a
wall-clock verdict is given only when the spread of the per-pair ratios allows one. Beside
each, the deterministic count of instructions from callgrind (LP_NUM_THREADS=0)."""
import concurrent.futures as cf
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

B = sys.argv[1]
QUICK = os.environ.get("BENCH_QUICK") == "1"
THREADS = os.environ.get("LP_NUM_THREADS", "4")
T = tempfile.mkdtemp(prefix="otbench.")
ENV = dict(os.environ, MESA_GL_VERSION_OVERRIDE="3.3", LP_NUM_THREADS=THREADS,
           XDG_CONFIG_HOME=os.path.join(T, "config"), XDG_DATA_HOME=os.path.join(T, "data"))
GAME, LIMIT = f"{B}/bench/bench_game", f"{B}/bench/bench_limit"
SHIM = os.path.abspath(f"{B}/bench/first_frame_shim.so")
PAIRS, PAIR_FRAMES = (3, 10) if QUICK else (15, 20)
PHASES = {"day": 2, "night": 13, "fog": 14}
HEIGHTS = (720, 1080)
# Multisampled frames (OT_MSAA, off by default on software rasterisers): day at 720p.
MSAA = "4"
rows, raw, failures = [], {}, []


def log(msg):
    print(msg, file=sys.stderr, flush=True)


def run(cmd, env=None, check=True):
    p = subprocess.run(cmd, env=env or ENV, capture_output=True, text=True)
    if check and p.returncode != 0:
        failures.append(f"{' '.join(cmd)}: exit {p.returncode}: {p.stdout.strip()[-300:]} {p.stderr.strip()[-300:]}")
    return p


def spread(v):
    return {"min": min(v), "median": statistics.median(v), "max": max(v)}


def quartiles(v):
    q = statistics.quantiles(v, n=4, method="inclusive")
    return q[0], q[2]


def mmm(v, fmt="{:.2f}"):
    s = spread(v)
    return "/".join(fmt.format(s[k]) for k in ("min", "median", "max"))


def row(what, value, budget="", ok=None):
    rows.append((what, value, budget, "" if ok is None else ("ok" if ok else "OVER BUDGET")))


def callgrind(cmd, env_extra=None):
    env = dict(ENV, LP_NUM_THREADS="0", **(env_extra or {}))
    out = os.path.join(T, "cg.%d.%d" % (os.getpid(), time.monotonic_ns()))
    p = subprocess.run(["valgrind", "--tool=callgrind", "--collect-atstart=no", f"--callgrind-out-file={out}"] + cmd,
                       env=env, capture_output=True, text=True)
    m = re.search(r"Collected : (\d+)", p.stderr)
    if p.returncode != 0 or not m:
        failures.append(f"callgrind {' '.join(cmd)}: exit {p.returncode} {p.stdout.strip()[-200:]}")
        return None, p.stdout
    return int(m.group(1)), p.stdout


have_valgrind = shutil.which("valgrind") is not None and not QUICK

# ---- simulation ----------------------------------------------------------------------
log("race simulation (days 1, 5, 19; 7 races of 6000 frames each)...")
p = run([GAME, "--benchmark_filter=BM_Race/", "--benchmark_format=json"] +
        (["--benchmark_repetitions=3"] if QUICK else []))
sim = {}
for b in json.loads(p.stdout or '{"benchmarks": []}')["benchmarks"]:
    if b.get("run_type") != "iteration":
        continue
    day = int(b["name"].split("/")[1])
    if b.get("error_occurred"):
        failures.append(f"race day {day}: {b.get('error_message')}")
        continue
    sim.setdefault(day, []).append(b)
sim_instr = {}
if have_valgrind:
    log("race simulation instructions (callgrind, 3000 frames a day)...")
    with cf.ThreadPoolExecutor(3) as ex:
        futs = {d: ex.submit(callgrind, [GAME, "--count-race", str(d), "3000"]) for d in (1, 5, 19)}
        for d, f in futs.items():
            n, out = f.result()
            sim_instr[d] = n / 3000 if n else None
budgets = {1: 100000, 19: 80000}
raw["race"] = {}
for d in (1, 5, 19):
    reps = sim.get(d, [])
    if not reps:
        row(f"race day {d}", "did not race", f">= {budgets[d]:,} frames/s" if d in budgets else "", False)
        continue
    fps = [b["fps"] for b in reps]
    p99 = [b["p99_us"] for b in reps]
    med = statistics.median(fps)
    ok = med >= budgets[d] if d in budgets else None
    row(f"race day {d}, frames/s min/median/max", mmm(fps, "{:,.0f}"),
        f">= {budgets[d]:,} on one core" if d in budgets else "", ok)
    row(f"  frame p99 (µs) min/median/max", mmm(p99, "{:.1f}"), "")
    if sim_instr.get(d):
        row(f"  instructions per frame", f"{sim_instr[d]:,.0f}", "(callgrind)")
    last = reps[-1]
    row(f"  at the end", f"racing, {int(last['opponents'])} opponents, speed {last['speed']:.2f}, "
        f"{int(last['crashes'])} crashes, grass {100 * last['grass_share']:.0f} %", "checked")
    raw["race"][d] = {"fps": fps, "p99_us": p99, "instructions_per_frame": sim_instr.get(d),
                      "end": {k: last[k] for k in ("opponents", "speed", "crashes", "grass_share", "cars_passed")}}

# ---- render against the limit ----------------------------------------------------------
log(f"render against the limit, interleaved ({PAIRS} pairs of {PAIR_FRAMES} frames), 720p and 1080p...")
raw["render"] = {}
for name, phase in PHASES.items():
    for h in HEIGHTS:
        w = h * 16 // 9
        p = run([GAME, "--pairs", str(phase), str(w), str(h), str(PAIRS), str(PAIR_FRAMES)])
        try:
            r = json.loads(p.stdout.strip().splitlines()[-1])
        except Exception:
            row(f"render {name} {h}p", "failed", "", False)
            continue
        raw["render"][f"{name}.{h}"] = r
p = run([GAME, "--pairs", "2", "1280", "720", str(PAIRS), str(PAIR_FRAMES)], env=dict(ENV, OT_MSAA=MSAA))
try:
    raw["render"]["day.720.msaa"] = json.loads(p.stdout.strip().splitlines()[-1])
except Exception:
    row(f"render day 720p, {MSAA}x multisampled", "failed", "", False)
if have_valgrind:
    log("render instructions (callgrind, 5 frames each of game and limit)...")

    def count_pair(name, phase, h):
        w = h * 16 // 9
        cap = os.path.join(T, f"{name}.{h}")
        g, _ = callgrind([GAME, "--count-render", str(phase), str(w), str(h), "5", cap])
        lo, _ = callgrind([LIMIT, cap + ".frame", "5", cap + ".limit.png"])
        cmp = run([LIMIT, "--compare", cap + ".png", cap + ".limit.png"], check=False)
        return g, lo, json.loads(cmp.stdout or "{}")

    def count_msaa():
        cap = os.path.join(T, "day.720.msaa")
        env = {"OT_MSAA": MSAA}
        g, _ = callgrind([GAME, "--count-render", "2", "1280", "720", "5", cap], env)
        lo, _ = callgrind([LIMIT, cap + ".frame", "5", cap + ".limit.png"], env)
        cmp = run([LIMIT, "--compare", cap + ".png", cap + ".limit.png"], check=False)
        return g, lo, json.loads(cmp.stdout or "{}")

    with cf.ThreadPoolExecutor(int(os.environ.get("BENCH_JOBS", "6"))) as ex:
        futs = {(n, h): ex.submit(count_pair, n, ph, h) for n, ph in PHASES.items() for h in HEIGHTS}
        futs[("day", "720.msaa")] = ex.submit(count_msaa)
        for (n, h), f in futs.items():
            g, lo, cmp = f.result()
            raw["render"].setdefault(f"{n}.{h}", {}).update({"instructions_game": g, "instructions_limit": lo,
                                                              "png_compare": cmp})
for name, h in [(n, h) for n in PHASES for h in HEIGHTS] + [("day", "720.msaa")]:
    if True:
        r = raw["render"].get(f"{name}.{h}")
        if not r or "ratios" not in r:
            continue
        label = f"{name} 720p {MSAA}x multisampled" if "msaa" in str(h) else f"{name} {h}p"
        ratios, s = r["ratios"], spread(r["ratios"])
        q1, q3 = quartiles(ratios)
        same = r["pixels_beyond_rounding_before"] == 0 and r["pixels_beyond_rounding_after"] == 0
        # A verdict only when the middle half of the pairs falls on one side of the budget.
        verdict = None if QUICK or (q1 <= 1.1 < q3) else q3 <= 1.1
        r["ratio_quartiles"] = [q1, q3]
        row(f"render {label}: game ms min/median/max", mmm(r["game_ms"]), "")
        row(f"  limit ms min/median/max", mmm(r["limit_ms"]), "")
        row(f"  per-pair ratio min/median/max", mmm(ratios, "{:.3f}") + f", middle half {q1:.3f}-{q3:.3f}" +
            ("" if verdict is not None else ": no verdict"), "<= 1.1 x limit", verdict)
        if r.get("instructions_game") and r.get("instructions_limit"):
            ir = r["instructions_game"] / r["instructions_limit"]
            row(f"  instructions game / limit", f"{r['instructions_game'] / 5e6:.1f}M / {r['instructions_limit'] / 5e6:.1f}M"
                f" a frame = {ir:.3f} x", "<= 1.1 x limit", ir <= 1.1)
        cmp = r.get("png_compare", {})
        row(f"  same picture (limit vs game)", ("pixel-equal" if same else "DIFFERENT") +
            (f", PNGs: {cmp.get('beyond_rounding')} pixels beyond rounding" if cmp else "") +
            f"; draws {r['draw_calls']} (limit {r['limit_draws']})", "equal", same and cmp.get("beyond_rounding", 0) == 0)

# ---- the whole rendered frame ---------------------------------------------------------------
log("whole rendered frame (simulation, GUI, render) and the window's swap...")
p = run([GAME, "--benchmark_filter=BM_RenderedFrame", "--benchmark_format=json"])
raw["rendered_frame"] = {}
for b in json.loads(p.stdout or '{"benchmarks": []}')["benchmarks"]:
    if b.get("error_occurred"):
        failures.append(f"{b['name']}: {b.get('error_message')}")
        continue
    h = int(b["name"].split("/")[2])
    raw["rendered_frame"][h] = {k: b[k] for k in ("min_ms", "median_ms", "p95_ms", "max_ms")}
    row(f"whole frame {h}p (sim+GUI+render), min/median/p95/max ms",
        "/".join(f"{b[k]:.2f}" for k in ("min_ms", "median_ms", "p95_ms", "max_ms")), "")
swaps = os.path.join(T, "swaps.txt")


def start_x_server():
    """A virtual X server (Xvfb) for a real swap: the window's pixels go to the server, on the
    first free display of BENCH_DISPLAYS (FIRST-LAST, default 90-99)."""
    if not shutil.which("Xvfb"):
        return None, None
    first, _, last = os.environ.get("BENCH_DISPLAYS", "90-99").partition("-")
    for n in range(int(first), int(last or first) + 1):
        if os.path.exists(f"/tmp/.X11-unix/X{n}") or os.path.exists(f"/tmp/.X{n}-lock"):
            continue
        x = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(50):
            if os.path.exists(f"/tmp/.X11-unix/X{n}"):
                return x, f":{n}"
            time.sleep(0.05)
        x.kill()
    return None, None


xserver, display = start_x_server()
where = "Xvfb, 1280 x 720" if display else "SDL offscreen driver, which copies nothing"
swap_env = dict(ENV, LD_PRELOAD=SHIM, OT_SWAP_FILE=swaps)
swap_env.update({"DISPLAY": display} if display else {"SDL_VIDEODRIVER": "offscreen"})


def window_cpu(scene, frames, extra):
    """Whole-process CPU over wall time of a window run under Xvfb (no vsync there), from
    RUSAGE_CHILDREN, and the display and game rates its --stats printed."""
    env = dict(ENV, DISPLAY=display, SDL_AUDIODRIVER="dummy", ALSOFT_DRIVERS="null",
               OVERTAKE_PROFILE=os.path.join(T, "profile-" + scene))
    before = os.times()
    t0 = time.monotonic()
    p = subprocess.run([f"{B}/overtake", "--windowed", "--screen", "1280x720", "--scene", scene, "--frames",
                        str(frames), "--stats"] + extra, env=env, capture_output=True, text=True, timeout=120)
    wall = time.monotonic() - t0
    after = os.times()
    cpu = (after.children_user - before.children_user) + (after.children_system - before.children_system)
    rates = [re.match(r"display ([\d.]+) fps, game ([\d.]+) fps", line) for line in p.stdout.splitlines()]
    rates = [(float(m.group(1)), float(m.group(2))) for m in rates if m]
    return p.returncode, cpu / wall, rates[1:]  # the first second holds the start


try:
    subprocess.run([f"{B}/overtake", "--windowed", "--screen", "1280x720", "--frames", "120"], env=swap_env,
                   capture_output=True, timeout=60)
    if display:
        log("window CPU under Xvfb without vsync: a race and the idle menu, 10 s each x %d..." % (1 if QUICK else 3))
        cpu_runs = {"race": [], "menu": []}
        for i in range(1 if QUICK else 3):
            for what, scene, extra in (("race", "PlayCarComum", ["--autopilot"]), ("menu", "TelaPlay", [])):
                rc, cores, rates = window_cpu(scene, 600, extra)
                # Measured what it says: the run ended by itself and its game ran at 60 a second.
                if rc != 0 or len(rates) < 5 or abs(statistics.median(g for _, g in rates) - 60) > 3:
                    failures.append(f"window {what} run: exit {rc}, rates {rates[:3]}")
                    continue
                cpu_runs[what].append((cores, statistics.median(d for d, _ in rates)))
        raw["window_cpu"] = {k: [{"cores": c, "display_fps": d} for c, d in v] for k, v in cpu_runs.items()}
        for what, budget in (("race", 0.6), ("menu", 0.25)):
            runs = cpu_runs[what]
            if not runs:
                row(f"window CPU per wall second, {what} (Xvfb, no vsync)", "not measured", "")
                continue
            cores = [c for c, _ in runs]
            row(f"window CPU per wall second, {what} (Xvfb, no vsync), min/median/max cores", mmm(cores),
                f"<= {budget} core", max(cores) <= budget)
        fps = [d for v in cpu_runs.values() for _, d in v]
        if fps:
            row("  window display rate (Xvfb, no vsync; the display's 60 Hz), min/median/max fps", mmm(fps, "{:.1f}"),
                "within 5 % of 60", all(abs(f - 60) <= 3 for f in fps))
finally:
    if xserver:
        xserver.kill()
        xserver.wait()
try:
    sw = [int(x) / 1e6 for x in open(swaps).read().split()]
    raw["swap_ms"] = spread(sw) | {"count": len(sw), "where": where}
    row(f"  swap of a window ({where}) min/median/max ms", mmm(sw, "{:.3f}"), "")
except Exception:
    row("  swap of a window", "not measured", "")

# ---- start-up -----------------------------------------------------------------------------
log("start-up, interleaved (game intro, limit, game window, minimal window) x 15...")
day_frame = os.path.join(T, "day.720.frame")
if not os.path.exists(day_frame):
    run([GAME, "--count-render", "2", "1280", "720", "1", os.path.join(T, "day.720")])


def first_frame(cmd, extra=None):
    f = os.path.join(T, "first.txt")
    if os.path.exists(f):
        os.remove(f)
    env = dict(ENV, LD_PRELOAD=SHIM, OT_FIRST_FRAME_FILE=f, **(extra or {}))
    t0 = time.monotonic_ns()
    subprocess.run(cmd, env=env, capture_output=True, timeout=60)
    try:
        return (int(open(f).read()) - t0) / 1e6
    except Exception:
        return None


progs = {
    "intro": ([f"{B}/overtake", "--headless", "--scene", "TelaIntro", "--frames", "1", "--screenshot",
               "0:" + os.path.join(T, "i.png")], None),
    "limit": ([LIMIT, day_frame, "1", os.path.join(T, "l.png")], None),
    "window": ([f"{B}/overtake", "--windowed", "--frames", "1"], {"SDL_VIDEODRIVER": "offscreen"}),
    # The window shows the scene's background first; its first drawn picture is the second swap.
    "window picture": ([f"{B}/overtake", "--windowed", "--frames", "1"],
                       {"SDL_VIDEODRIVER": "offscreen", "OT_FIRST_FRAME_SWAP": "2"}),
    "minimal window": ([f"{B}/bench/bench_window"], {"SDL_VIDEODRIVER": "offscreen"}),
}
st = {k: [] for k in progs}
for i in range(3 if QUICK else 15):
    for k, (cmd, extra) in progs.items():
        v = first_frame(cmd, extra)
        if v is not None:
            st[k].append(v)
raw["startup_ms"] = st
if all(st.values()):
    mi, ml = statistics.median(st["intro"]), statistics.median(st["limit"])
    row("start-up to the first intro frame, min/median/max ms", mmm(st["intro"], "{:.0f}") +
        f" (limit {mmm(st['limit'], '{:.0f}')})", "<= limit + 50 ms", mi <= ml + 50)
    mw, mm = statistics.median(st["window"]), statistics.median(st["minimal window"])
    row("a window's first frame (the scene's background), min/median/max ms", mmm(st["window"], "{:.0f}") +
        f" (minimal SDL2+GL {mmm(st['minimal window'], '{:.0f}')}) = {mw / mm:.2f} x", "<= 1.15 x minimal",
        mw <= 1.15 * mm)
    mp = statistics.median(st["window picture"])
    row("  the window's first drawn picture (the intro), min/median/max ms",
        mmm(st["window picture"], "{:.0f}") + f" = {mp / mm:.2f} x minimal", "")

# ---- heap allocations with traffic ---------------------------------------------------------
log("heap allocations a frame in a race with traffic (autopilot, spawns included), day 1 and the busiest day...")
for day in (1, 19):
    p = run([GAME, "--count-allocs", str(day), "3000" if QUICK else "6000", "3" if QUICK else "5"], check=False)
    try:
        al = json.loads(p.stdout.strip().splitlines()[-1])
        raw["allocs_with_traffic" if day == 1 else f"allocs_with_traffic_day{day}"] = al
        if not al["racing"] or al["spawns_and_removals"] <= 0:
            failures.append(f"allocations with traffic, day {day}: not a race with spawns ({al.get('why')})")
        per = al["allocs_per_frame"]
        row(f"heap allocations a frame, day {day} race with traffic ({al['frames']} frames x {al['seeds']} seeds, "
            f"{al['spawns_and_removals']} copies made and removed), min/median/max", mmm(per, "{:.3f}"), "0",
            max(per) == 0)
    except Exception as ex:
        failures.append(f"allocations with traffic, day {day}: {ex}")

# ---- memory and size ----------------------------------------------------------------------
log("memory (5 minutes of race, headless), size...")
p = run([GAME, "--benchmark_filter=BM_RaceFiveMinutesMemory", "--benchmark_format=json"])
try:
    mem = json.loads(p.stdout)["benchmarks"][0]["peak_rss_mb"]
    raw["peak_rss_headless_mb"] = mem
    row("peak memory, headless 5-minute race", f"{mem:.1f} MB", "< 40 MB", mem < 40)
except Exception:
    pass
stage = os.path.join(T, "stage")
subprocess.run(["cmake", "--install", B, "--prefix", "/usr", "--strip"], env=dict(ENV, DESTDIR=stage),
               capture_output=True)
binaries = [os.path.join(d, f) for d, _, fs in os.walk(stage) for f in fs if f == "overtake"]
size_bin = os.path.getsize(binaries[0]) if binaries else 0
size_all = sum(os.path.getsize(os.path.join(d, f)) for d, _, fs in os.walk(os.path.join(stage, "usr")) for f in fs)
raw["size_bytes"], raw["binary_bytes"] = size_all, size_bin
row("installed size (binary + data)", f"{size_all / 1e6:.2f} MB (binary {size_bin / 1e6:.2f} MB)", "< 8 MB",
    size_all < 8e6)

# ---- the board ------------------------------------------------------------------------
log("the board: verification, load on loopback, kill -9 during a burst...")
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import board_bench  # noqa: E402

board_bench.measure(B, row, mmm, raw, failures, QUICK)

# ---- the browser ----------------------------------------------------------------------------
site = os.environ.get("WEB_SITE", "build-web/site")
if os.path.exists(os.path.join(site, "index.html")):
    log("the browser (headless Chromium, SwiftShader): GPU against a minimal page, download, slow 4G...")
    out = os.path.join(T, "web.json")
    wcmd = ["/usr/bin/python3", "bench/web.py", site, "--json", out] + (["--pairs", "3", "--loads", "1"] if QUICK else [])
    if os.environ.get("BENCH_WEB_PORT"):
        wcmd += ["--port", os.environ["BENCH_WEB_PORT"]]
    run(wcmd)
    try:
        web = json.load(open(out))
    except Exception:
        web = {}
    raw["web"] = web
    g = web.get("gpu")
    if g:
        med = statistics.median(g["ratios"])
        row(f"browser GPU a frame, race (canvas {g['canvas'][0]}x{g['canvas'][1]}, antialias "
            f"{str(g['antialias']).lower()}, preserveDrawingBuffer {str(g['preserveDrawingBuffer']).lower()}) "
            f"min/median/max ms", mmm(g["game_gpu_ms"]), "")
        row("  minimal WebGL page, same canvas and settings, ms", mmm(g["floor_gpu_ms"]), "")
        row("  per-pair ratio game / minimal", mmm(g["ratios"], "{:.2f}"), "<= 1.3 x minimal", None if QUICK else med <= 1.3)
        row("  game's own work a frame (engine + render calls)", f"{g['game_work_ms']:.2f} ms, {g['draw_calls']} draws", "")
    files = web.get("download", {})
    if files:
        tot = {"raw": 0, "gzip": 0, "brotli": 0}
        for name, e in sorted(files.items(), key=lambda kv: -kv[1].get("brotli", kv[1]["raw"])):
            if name.endswith((".gz", ".br")):
                continue
            b = {k: e.get(k, e["raw"]) for k in tot}
            for k in tot:
                tot[k] += b[k]
            if b["brotli"] >= 4000:
                stem = re.sub(r"\.[0-9a-f]{12}\.", ".<hash>.", name)
                row(f"  download {stem} raw/gzip/brotli", f"{b['raw']:,} / {b['gzip']:,} / {b['brotli']:,}", "")
        row("download, the whole game, raw/gzip/brotli bytes", f"{tot['raw']:,} / {tot['gzip']:,} / {tot['brotli']:,}",
            "<= 1.2 MB brotli", tot["brotli"] <= 1.2e6)
    slow = web.get("slow_4g")
    if slow:
        row("slow 4G, tap to start min/median/max s", mmm(slow["tap_to_start_s"]), "<= 3 s",
            statistics.median(slow["tap_to_start_s"]) <= 3.0)
        row("slow 4G, race data in min/median/max s", mmm(slow["race_data_s"]), "")
else:
    row("the browser", f"not measured: no {site} (make web)", "")

w = max(len(r[0]) for r in rows)
wv = min(70, max(len(r[1]) for r in rows))
print(f"Overtake benchmarks on {os.cpu_count()} cores (LP_NUM_THREADS={THREADS}{', quick' if QUICK else ''})")
for n, v, b, ok in rows:
    print(f"{n:<{w}}  {v:<{wv}} {b:<22} {ok}")
for f in failures:
    print("FAILED:", f)
json.dump({"cores": os.cpu_count(), "lp_num_threads": THREADS, "quick": QUICK,
           "rows": [{"what": n, "value": v, "budget": b, "verdict": ok} for n, v, b, ok in rows],
           "raw": raw, "failures": failures}, open("bench/results.json", "w"), indent=1)
shutil.rmtree(T, ignore_errors=True)
sys.exit(1 if failures else 0)
