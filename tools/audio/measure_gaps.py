#!/usr/bin/python3
"""Silences, loop-point dips and clicks of a captured mix (a WAV from OpenAL Soft's wave writer
or any 16-bit/float WAV), with numpy.

  measure_gaps.py FILE.wav [--from S] [--to S] [--loop S ...]

Silence: the longest run of 50 ms windows whose RMS is below -60 dBFS. Loop points: for each
time given, the quietest 50 ms window within 1 s of it, against the level of the whole
stretch (its RMS). Clicks: as measure_capture.py counts them (a step of the wave above 8
times the step's RMS over the surrounding 10 ms, at most one per millisecond).
"""
import argparse
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from measure_capture import read  # noqa: E402


def db(x):
    return 20 * np.log10(max(float(x), 1e-10))


def windows(x, rate, ms=50):
    w = rate * ms // 1000
    n = len(x) // w
    return np.sqrt(np.mean(x[: n * w].reshape(n, w) ** 2, axis=1)), w


def clicks(x, rate):
    ms = max(1, rate // 1000)
    d = np.diff(x)
    win = 10 * ms
    sq = np.convolve(d * d, np.ones(win) / win, mode="same")
    rms = np.sqrt(sq)
    hits = np.nonzero((rms > 1e-5) & (np.abs(d) > 8 * rms))[0]
    count, last = 0, -ms
    for i in hits:
        if i - last >= ms:
            count += 1
            last = i
    return count


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("wav")
    ap.add_argument("--from", dest="t0", type=float, default=0.0)
    ap.add_argument("--to", dest="t1", type=float, default=None)
    ap.add_argument("--loop", type=float, nargs="*", default=[])
    a = ap.parse_args()
    rate, left, right = read(a.wav)
    x = 0.5 * (np.asarray(left) + np.asarray(right))
    i0 = int(a.t0 * rate)
    i1 = len(x) if a.t1 is None else min(len(x), int(a.t1 * rate))
    x = x[i0:i1]
    print("%.1f s from %.1f s at %d Hz, level %.1f dBFS RMS" % (len(x) / rate, a.t0, rate, db(np.sqrt(np.mean(x * x)))))
    rms, w = windows(x, rate)
    quiet = rms < 10 ** (-60 / 20)
    best, run, start, bstart = 0, 0, 0, 0
    for i, q in enumerate(quiet):
        if q:
            if run == 0:
                start = i
            run += 1
            if run > best:
                best, bstart = run, start
        else:
            run = 0
    print("longest silence (50 ms windows under -60 dBFS): %.2f s, from %.2f s" % (best * w / rate, a.t0 + bstart * w / rate))
    level = np.sqrt(np.mean(x * x))
    for t in a.loop:
        c = int((t - a.t0) * rate / w)
        lo, hi = max(0, c - 20), min(len(rms), c + 20)
        k = lo + int(np.argmin(rms[lo:hi]))
        print("loop point %.2f s: quietest 50 ms window %.1f dB under the level (at %.2f s, %.1f dBFS)"
              % (t, db(level) - db(rms[k]), a.t0 + k * w / rate, db(rms[k])))
    c = clicks(x, rate)
    print("clicks %d (%.2f per second)" % (c, c / (len(x) / rate)))


if __name__ == "__main__":
    sys.exit(main())
