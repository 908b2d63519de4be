"""The board's figures for bench/run: the CPU a one-day run's verification takes, board
reads and verified submissions a second on loopback (bench/board_load), and kill -9 during
a burst of submissions. The board runs with its per-address limits off: one loopback client
stands for many players."""
import concurrent.futures as cf
import json
import os
import re
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time


def measure(B, row, mmm, raw, failures, quick):
    here = os.path.dirname(os.path.abspath(__file__))
    os.environ.update(OT_BOARD=f"{B}/overtake-board", OT_GAME=f"{B}/overtake", OT_DATA=f"{B}/data")
    sys.path.insert(0, os.path.join(here, "..", "tests", "board"))
    from board_fixture import Board, Recordings, today, wait_until

    load = f"{B}/bench/board_load"
    reps, secs = (1, 2) if quick else (3, 3)
    cores = os.cpu_count() or 2
    verifiers = str(min(8, max(2, cores // 2)))
    tmp = tempfile.mkdtemp(prefix="otbench-board.")
    board = None
    try:
        board = Board("sqlite:" + os.path.join(tmp, "runs.db"),
                      extra=["--rate", "0", "--submits", "0", "--verifiers", verifiers, "--threads", "128",
                             "--queue", "256", "--quiet"]).start()
        date_seed = board.json("GET", "/api/today")[1]
        date, seed = date_seed["date"], date_seed["seed"]
        rec = Recordings(seed, tmp)
        minute = rec.given_up("minute", 3600)
        day = rec.lost("day")
        paths = {}
        for name, text in (("minute", minute), ("day", day)):
            paths[name] = os.path.join(tmp, name + ".rec")
            with open(paths[name], "w") as f:
                f.write(text)

        # ---- the CPU of one verification, as the board runs it (its child's rusage)
        def verify(path):
            before = resource.getrusage(resource.RUSAGE_CHILDREN)
            with open(path) as f:
                p = subprocess.run([os.environ["OT_BOARD"], "--verify", "--data", os.environ["OT_DATA"], "--seed",
                                    str(seed), "--game-version", date_seed["version"]], stdin=f,
                                   capture_output=True, text=True)
            after = resource.getrusage(resource.RUSAGE_CHILDREN)
            cpu = (after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime) * 1000
            return cpu, json.loads(p.stdout)

        for name, label in (("day", "verifying a one-day run (lost at the day's end)"),
                            ("minute", "verifying a one-minute run (given up)")):
            got = [verify(paths[name]) for _ in range(3 if quick else 9)]
            cpu = [c for c, _ in got]
            verdict = got[0][1]
            raw["board_verify_" + name] = {"cpu_ms": cpu, "verdict": verdict}
            if not verdict.get("ok") or (name == "day" and (verdict["end"] != "lost" or verdict["frames"] < 14000)):
                failures.append(f"board: the {name} run did not verify as it should: {verdict}")
                continue
            budget = name == "day"
            row(f"board: {label}, {verdict['frames']:,} frames, CPU ms min/median/max", mmm(cpu, "{:.0f}"),
                "<= 150 ms" if budget else "", (statistics.median(cpu) <= 150) if budget else None)

        # The same count of instructions on any load of the machine (callgrind).
        if not quick and shutil.which("valgrind"):
            out = os.path.join(tmp, "cg.out")
            with open(paths["day"]) as f:
                p = subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}",
                                    os.environ["OT_BOARD"], "--verify", "--data", os.environ["OT_DATA"], "--seed",
                                    str(seed), "--game-version", date_seed["version"], "--memory-mb", "65536",
                                    "--cpu-seconds", "600"],
                                   stdin=f, capture_output=True, text=True)
            m = re.search(r"Collected : (\d+)", p.stderr)
            if m and '"ok":true' in p.stdout:
                raw["board_verify_day_instructions"] = int(m.group(1))
                row("  instructions of that verification", f"{int(m.group(1)) / 1e6:,.0f}M", "(callgrind)")

        # ---- load on loopback
        def run_load(**kw):
            args = [load, "--port", str(board.port), "--seconds", str(secs)]
            for k, v in kw.items():
                args += ["--" + k, str(v)]
            p = subprocess.run(args, capture_output=True, text=True)
            if p.returncode != 0:
                failures.append(f"board_load {kw}: {p.stderr.strip()[-200:]}")
                return None
            return json.loads(p.stdout)

        phases = [
            ("submits_minute", "verified submissions (one-minute runs)",
             dict(submitters=32, recording=paths["minute"], date=date), "submits"),
            ("reads", "board reads (top 10 of the day), offered 2,500 a second", dict(readers=32, rate=2500), "reads"),
            ("reads_max", "board reads, as fast as answered (16 connections)", dict(readers=16), "reads"),
            ("mixed", "reads offered 2,500 a second while runs are submitted",
             dict(readers=32, rate=2500, submitters=16, recording=paths["minute"], date=date), "reads"),
            ("submits_day", "verified submissions (one-day runs)",
             dict(submitters=32, recording=paths["day"], date=date), "submits"),
        ]
        for key, label, kw, kind in phases:
            results = [r for r in (run_load(**kw) for _ in range(reps)) if r]
            raw["board_load_" + key] = results
            if not results:
                continue
            rate = [r[kind]["per_second"] for r in results]
            p99 = [r[kind]["p99_ms"] for r in results]
            bad = sum(r[kind]["refused"] + r[kind]["failed"] for r in results)
            if bad or any(r[kind]["ok"] == 0 for r in results):
                failures.append(f"board {key}: {bad} requests refused or failed")
            if kind == "reads":
                label += " (%d runs on the board)" % board.json("GET", "/api/board?top=0")[1]["count"]
            if kind == "reads" and key == "reads_max":
                row(f"board: {label}, a second min/median/max", mmm(rate, "{:,.0f}"), "")
                row(f"  p99 ms min/median/max", mmm(p99, "{:.2f}"), "")
            elif kind == "reads":
                ok = statistics.median(rate) >= 2000 and statistics.median(p99) < 20
                row(f"board: {label}, a second min/median/max", mmm(rate, "{:,.0f}"), ">= 2,000", ok)
                row(f"  p99 ms min/median/max", mmm(p99, "{:.2f}"), "< 20 ms", statistics.median(p99) < 20)
            else:
                extra = "" if key == "submits_day" else ">= 50"
                row(f"board: {label}, a second min/median/max ({verifiers} verifiers)", mmm(rate, "{:.0f}"),
                    extra, (statistics.median(rate) >= 50) if extra else None)
                row(f"  answer p99 ms min/median/max", mmm(p99, "{:.0f}"), "")
        # What was accepted was verified: the board holds the replay's result for these runs.
        top = board.json("GET", "/api/board?top=3")[1]
        if top["count"] == 0 or any(r["distance"] <= 0 for r in top["top"]):
            failures.append("board: the load left no verified runs on the board")
        board.stop()
        board = None

        # ---- kill -9 during a burst
        board = Board("sqlite:" + os.path.join(tmp, "kill.db"),
                      extra=["--rate", "0", "--submits", "0", "--quiet"]).start()
        base = rec.given_up("burst", 120)
        sent = {i: base + "# burst %d\n" % i for i in range(600)}
        accepted, lock, stop = {}, threading.Lock(), threading.Event()

        def send(i):
            if stop.is_set():
                return
            try:
                status, a, _ = board.json("POST", "/api/runs", {"date": today().isoformat(), "name": "K",
                                                                "recording": sent[i]})
            except OSError:
                return
            if status == 201:
                with lock:
                    accepted[a["run"]["id"]] = i

        with cf.ThreadPoolExecutor(16) as ex:
            futures = [ex.submit(send, i) for i in sent]
            wait_until(lambda: len(accepted) >= 100, 60)
            board.stop(kill=True)
            stop.set()
            cf.wait(futures)
        board = Board("sqlite:" + os.path.join(tmp, "kill.db"), extra=["--quiet", "--rate", "0"]).start()
        found = 0
        for run_id, i in accepted.items():
            r, data = board.request("GET", "/api/runs/%d/recording" % run_id)
            found += r.status == 200 and data.decode() == sent[i]
        count = board.json("GET", "/api/board?top=0")[1]["count"]
        row("board: kill -9 during a burst: accepted / on the board after restart / kept in all", f"{len(accepted)} / "
            f"{found} / {count}", "all accepted kept", found == len(accepted) and len(accepted) > 0)
        raw["board_kill"] = {"accepted": len(accepted), "found": found, "kept": count}
    finally:
        if board:
            board.stop()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    # The board's rows alone: python3 bench/board_bench.py BUILD_DIR (BENCH_QUICK=1: fewer runs).
    rows, raw, failures = [], {}, []

    def row(what, value, budget="", ok=None):
        rows.append((what, value, budget, "" if ok is None else ("ok" if ok else "OVER BUDGET")))

    def mmm(v, fmt="{:.2f}"):
        return "/".join(fmt.format(x) for x in (min(v), statistics.median(v), max(v)))

    measure(sys.argv[1], row, mmm, raw, failures, os.environ.get("BENCH_QUICK") == "1")
    w = max(len(r[0]) for r in rows) if rows else 10
    for n, v, b, ok in rows:
        print(f"{n:<{w}}  {v:<24} {b:<18} {ok}")
    for f in failures:
        print("FAILED:", f)
    sys.exit(1 if failures else 0)
