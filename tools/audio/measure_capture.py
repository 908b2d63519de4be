#!/usr/bin/env python3
"""Measures a captured mix (a WAV from OpenAL Soft's wave writer): DC offset, level, clicks,
and the dips that a sound restarted every frame shows when each restart cuts it.

  measure_capture.py FILE.wav

Clicks: samples where the wave's step (first difference) jumps above 8 times the step's RMS
over the surrounding 10 ms, counted at most once per millisecond. Restarts: while the brake
is held (found as the longest stretch of its 2.4 kHz squeal), the 1 ms RMS envelope of that
band; a restart that cuts the wave at each mixer update modulates it at the mixer's period.
"""
import argparse, math, struct, sys, wave


def read(path):
    """PCM or float samples of a RIFF/WAVE file, plain or extensible format."""
    data = open(path, "rb").read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise SystemExit("%s: not a WAV file" % path)
    pos, fmt, body = 12, None, None
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        chunk = data[pos + 8:pos + 8 + size]
        if cid == b"fmt ":
            tag, ch, rate = struct.unpack("<HHI", chunk[:8])
            bits = struct.unpack("<H", chunk[14:16])[0]
            if tag == 0xFFFE and len(chunk) >= 26:
                tag = struct.unpack("<H", chunk[24:26])[0]  # the sub-format's first field
            fmt = (tag, ch, rate, bits)
        elif cid == b"data":
            body = chunk
        pos += 8 + size + (size & 1)
    if not fmt or body is None:
        raise SystemExit("%s: no format or no data" % path)
    tag, ch, rate, bits = fmt
    if tag == 3 and bits == 32:
        vals = struct.unpack("<%df" % (len(body) // 4), body[: len(body) // 4 * 4])
    elif bits == 16:
        vals = [v / 32768.0 for v in struct.unpack("<%dh" % (len(body) // 2), body[: len(body) // 2 * 2])]
    elif bits == 32:
        vals = [v / 2147483648.0 for v in struct.unpack("<%di" % (len(body) // 4), body[: len(body) // 4 * 4])]
    else:
        vals = [(v - 128) / 128.0 for v in body]
    left = list(vals[0::ch])
    right = list(vals[1::ch]) if ch > 1 else left
    return rate, left, right


def db(x):
    return 20 * math.log10(x) if x > 0 else -200.0


def clicks(x, rate):
    ms = max(1, rate // 1000)
    d = [x[i] - x[i - 1] for i in range(1, len(x))]
    win = 10 * ms
    count, last = 0, -ms
    # running sum of squares over a centred window
    sq = [v * v for v in d]
    acc = sum(sq[:win])
    for i in range(win // 2, len(d) - win // 2):
        lo, hi = i - win // 2, i + win // 2
        if lo > 0:
            acc += sq[hi - 1] - sq[lo - 1]
        rms = math.sqrt(max(acc, 0.0) / win)
        if rms > 1e-5 and abs(d[i]) > 8 * rms and i - last >= ms:
            count += 1
            last = i
    return count


def bandpass(x, rate, f0, q):
    """A two-pole band-pass (RBJ biquad, constant peak gain) around f0."""
    w0 = 2 * math.pi * f0 / rate
    alpha = math.sin(w0) / (2 * q)
    b0, b2 = alpha, -alpha
    a0, a1, a2 = 1 + alpha, -2 * math.cos(w0), 1 - alpha
    b0, b2, a1, a2 = b0 / a0, b2 / a0, a1 / a0, a2 / a0
    y, x1, x2, y1, y2 = [], 0.0, 0.0, 0.0, 0.0
    for v in x:
        out = b0 * v + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, v, y1, out
        y.append(out)
    return y


def held_span(x, rate):
    """The longest stretch where the band's 10 ms level stays above a fifth of its loudest."""
    win = rate // 100
    lv = [math.sqrt(sum(v * v for v in x[i:i + win]) / win) for i in range(0, len(x) - win, win)]
    if not lv:
        return None
    top = max(lv)
    best, start = (0, 0), None
    for i, e in enumerate(lv + [0]):
        if e > top * 0.2 and start is None:
            start = i
        elif e <= top * 0.2 and start is not None:
            if i - start > best[1] - best[0]:
                best = (start, i)
            start = None
    if best[1] - best[0] < 20:
        return None
    # leave out the first and last 50 ms: the squeal's own start and its tail
    return (best[0] * win / rate + 0.05, best[1] * win / rate - 0.05)


def modulation(x, rate, t0, t1, freqs):
    """Depth of the 1 ms RMS envelope's modulation at each frequency, as a share of its mean."""
    ms = max(1, rate // 1000)
    env = [math.sqrt(sum(v * v for v in x[s:s + ms]) / ms) for s in range(int(t0 * rate), int(t1 * rate) - ms, ms)]
    if not env:
        return [0.0 for _ in freqs]
    mean = sum(env) / len(env)
    e = [v - mean for v in env]
    out = []
    for f in freqs:
        re = sum(v * math.cos(2 * math.pi * f * i / 1000.0) for i, v in enumerate(e))
        im = sum(v * math.sin(2 * math.pi * f * i / 1000.0) for i, v in enumerate(e))
        out.append(2 * math.hypot(re, im) / len(e) / mean if mean > 0 else 0.0)
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("wav")
    ap.add_argument("--block", type=int, default=1024, help="the mixer's update in samples (OpenAL Soft: 1024)")
    a = ap.parse_args()
    rate, left, right = read(a.wav)
    n = len(left)
    print("captured %.1f s at %d Hz" % (n / rate, rate))
    for name, x in (("left", left), ("right", right)):
        mean = sum(x) / n
        rms = math.sqrt(sum(v * v for v in x) / n)
        print("%-5s DC offset %+.5f, level %.1f dBFS RMS" % (name, mean, db(rms)))
    c = clicks(left, rate)
    print("clicks %d (%.1f per second)" % (c, c / (n / rate)))
    # The brake squeal sits at 2.4 kHz, above the engine's body: in that band the squeal's
    # envelope shows whether the restarts of every frame cut it.
    band = bandpass(left, rate, 2400.0, 8.0)
    span = held_span(band, rate)
    if span:
        mixer = rate / a.block
        m1, m2, f60 = modulation(band, rate, span[0], span[1], (mixer, 2 * mixer, 60.0))
        print("brake held %.2f s to %.2f s: its envelope (2.4 kHz band) is modulated %.1f %% at the mixer's "
              "period (%.1f Hz), %.1f %% at twice it, %.1f %% at 60 Hz (the squeal's own beat)"
              % (span[0], span[1], 100 * m1, mixer, 100 * m2, 100 * f60))
    else:
        print("no held brake squeal found")


if __name__ == "__main__":
    sys.exit(main())
