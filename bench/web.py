#!/usr/bin/python3
"""The web build's costs in headless Chromium (SwiftShader), for bench/run:

    bench/web.py SITE_DIR [--json OUT] [--pairs N] [--port P] [--devtools-port P] [--query Q]...

- GPU cost per frame of the game's race against a minimal WebGL page on a canvas of the
  same size with the same context settings, side by side in one browser: two tabs, one
  drawing at a time (the other's loop held), in interleaved pairs of two-second spans; the
  cost is the GPU process's CPU time (SwiftShader renders on its threads) over the frames
  the drawing tab showed. Emulates an 844 x 390 phone at pixel ratio 3.
- The download: raw, gzip and brotli bytes of every file of the site (sizes.json beside it).
- Slow 4G (1.6 Mbit/s, 150 ms round trip), each run in a fresh browser context: seconds
  from navigation to "tap to start" and to the race data in.

Prints one JSON object (and writes it to --json). Exit status 1 when something was not
measured.
"""
import argparse
import json
import os
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import browser_test as bt  # noqa: E402  (the browser test's server, browser and protocol client)

PW, PH, DPR = 844, 390, 3
SCENES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scenes")

# The floor: a clear and 450 textured triangles a frame (about what a race draws), on a canvas
# of the given size with the given context settings, and a switch to hold its loop.
FLOOR = r"""<!doctype html><html><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<style>html,body{margin:0;height:100%;overflow:hidden;background:#000}canvas{display:block;width:100%;height:100%}</style>
</head><body><canvas id="c"></canvas><script>
const q = new URLSearchParams(location.search), c = document.getElementById('c');
c.width = +q.get('w'); c.height = +q.get('h');
const on = (k) => q.get(k) === '1';
const gl = c.getContext('webgl2', {alpha: on('alpha'), depth: on('depth'), stencil: on('stencil'),
  antialias: on('aa'), premultipliedAlpha: on('premult'), preserveDrawingBuffer: on('keep')});
window.attrs = gl.getContextAttributes();
const sh = (t, s) => { const o = gl.createShader(t); gl.shaderSource(o, s); gl.compileShader(o); return o; };
const p = gl.createProgram();
gl.attachShader(p, sh(gl.VERTEX_SHADER, `#version 300 es
in vec2 a; out vec2 uv; uniform float t;
void main() { uv = a * 0.5 + 0.5; gl_Position = vec4(a.x * 0.98 + 0.01 * sin(t), a.y, 0, 1); }`));
gl.attachShader(p, sh(gl.FRAGMENT_SHADER, `#version 300 es
precision mediump float; in vec2 uv; uniform sampler2D s; out vec4 o;
void main() { o = texture(s, uv); }`));
gl.linkProgram(p); gl.useProgram(p);
const v = [];  // 450 small triangles over the canvas
for (let i = 0; i < 450; i++) {
  const x = (i % 30) / 15 - 1, y = Math.floor(i / 30) / 7.5 - 1, d = 1 / 15;
  v.push(x, y, x + d, y, x, y + 2 * d);
}
gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
gl.bufferData(gl.ARRAY_BUFFER, new Float32Array(v), gl.STATIC_DRAW);
gl.enableVertexAttribArray(0); gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
const px = new Uint8Array(256 * 256 * 4).map((_, i) => (i * 37) & 255);
gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 256, 256, 0, gl.RGBA, gl.UNSIGNED_BYTE, px);
gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
const t = gl.getUniformLocation(p, 't');
window.drawn = 0; window.hold = true;
(function frame(now) {
  if (!window.hold) {
    gl.clearColor(0.2, 0.3, 0.5, 1); gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
    gl.uniform1f(t, now / 1000);
    const n = +(q.get('draws') || 1);  // measuring only: the same triangles in n draws
    if (q.get('inst') === '1') gl.drawArraysInstanced(gl.TRIANGLES, 0, 3, 450);  // or as 450 instances of one
    else for (let k = 0; k < n; k++) gl.drawArrays(gl.TRIANGLES, Math.floor(450 * k / n) * 3, (Math.floor(450 * (k + 1) / n) - Math.floor(450 * k / n)) * 3);
    window.drawn++;
  }
  requestAnimationFrame(frame);
})(0);
</script></body></html>
"""


# The context settings the floor takes from the game's canvas (its query key, the attribute).
KEYS = (("alpha", "alpha"), ("depth", "depth"), ("stencil", "stencil"), ("aa", "antialias"),
        ("premult", "premultipliedAlpha"), ("keep", "preserveDrawingBuffer"))


def spread(v):
    return {"min": min(v), "median": statistics.median(v), "max": max(v)}


def gpu_seconds(bcdp):
    return sum(p["cpuTime"] for p in bcdp.call("SystemInfo.getProcessInfo")["processInfo"] if p["type"] == "GPU")


def tab(bcdp, dport, context, url):
    target = bcdp.call("Target.createTarget", url="about:blank", browserContextId=context)["targetId"]
    cdp = bt.Cdp(dport, target=target)
    for d in ("Runtime", "Page", "Network"):
        cdp.call(d + ".enable")
    cdp.call("Emulation.setDeviceMetricsOverride", width=PW, height=PH, deviceScaleFactor=DPR, mobile=True,
             screenOrientation={"type": "landscapePrimary", "angle": 90})
    cdp.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
    cdp.call("Page.navigate", url=url)
    return cdp, target


def into_race(cdp):
    """Tap to start, the intro, the menu's PLAY (a 3D button: its place from the scene file,
    projected for this screen), into the race."""
    bt.wait_for("tap to start", lambda: (bt.page_state(cdp) or {}).get("loadedMs"), 60, every=0.05)
    cdp.tap(PW / 2, PH / 2)
    bt.wait_for("the menu", lambda: (bt.state(cdp) or {}).get("scene") == "TelaPlay", 60)
    time.sleep(2.0)  # the buttons come in
    bt.W, bt.H = PW, PH  # the projection of the browser test, for this screen
    x, y = bt.play_button(SCENES)
    for _ in range(10):
        cdp.tap(x, y)
        try:
            return bt.wait_for("the race", lambda: (lambda s: s if s and s["velo"] is not None else None)(
                bt.state(cdp)), 5)
        except bt.Fail:
            pass
    raise bt.Fail("PLAY did not start the race (scene %s)" % (bt.state(cdp) or {}).get("scene"))


def gpu_pairs(bcdp, dport, origin, pairs, span, query=""):
    context = bcdp.call("Target.createBrowserContext")["browserContextId"]
    floor_context = None
    try:
        # The autopilot drives, so the pairs measure a race on the move: the road scrolling,
        # curving, traffic overtaken.
        game, _ = tab(bcdp, dport, context, origin + "/index.html?autopilot" + (("&" + query) if query else ""))
        race = into_race(game)
        time.sleep(2.0)
        st, ps = bt.state(game), bt.page_state(game)
        # The floor gets the game's canvas as it is now: its backing size and every context
        # setting, read from the canvas itself.
        w, h = game.eval("[document.getElementById('canvas').width, document.getElementById('canvas').height]")
        aa = game.eval("document.getElementById('canvas').getContext('webgl2').getContextAttributes()")
        # A context of its own: the game's service worker would answer its navigation.
        floor_context = bcdp.call("Target.createBrowserContext")["browserContextId"]
        floor, _ = tab(bcdp, dport, floor_context, origin + "/bench-floor.html?w=%d&h=%d&%s" % (w, h, "&".join(
            "%s=%d" % (k, 1 if aa[a] else 0) for k, a in KEYS)))
        bt.wait_for("the floor page", lambda: floor.eval("typeof window.hold === 'boolean'"), 20)
        fa = floor.eval("window.attrs")
        fw, fh = floor.eval("[document.getElementById('c').width, document.getElementById('c').height]")
        if (fw, fh) != (w, h) or any(fa[a] != aa[a] for _, a in KEYS):
            raise bt.Fail("the floor's canvas differs from the game's: %dx%d %s against %dx%d %s" % (
                fw, fh, fa, w, h, aa))
        game.eval("window.benchRaf = 0; (function c() { window.benchRaf++; requestAnimationFrame(c); })(); true")

        sizes = set()
        size = "[document.getElementById('canvas').width, document.getElementById('canvas').height]"

        def measure(which):
            if which == "game":
                game.eval("Module.resumeMainLoop(); true")
                time.sleep(0.5)
                f0, g0 = game.eval("window.benchRaf"), gpu_seconds(bcdp)
                sizes.add(tuple(game.eval(size)))
                time.sleep(span)
                f1, g1 = game.eval("window.benchRaf"), gpu_seconds(bcdp)
                sizes.add(tuple(game.eval(size)))
                game.eval("Module.pauseMainLoop(); true")
            else:
                floor.eval("window.hold = false; true")
                time.sleep(0.5)
                f0, g0 = floor.eval("window.drawn"), gpu_seconds(bcdp)
                time.sleep(span)
                f1, g1 = floor.eval("window.drawn"), gpu_seconds(bcdp)
                floor.eval("window.hold = true; true")
            time.sleep(0.3)
            return 1000.0 * (g1 - g0) / max(1, f1 - f0), (f1 - f0) / span

        game.eval("Module.pauseMainLoop(); true")
        g_ms, f_ms, ratios, g_fps, f_fps = [], [], [], [], []
        for _ in range(pairs):
            a, fa = measure("game")
            b, fb = measure("floor")
            g_ms.append(a), f_ms.append(b), ratios.append(a / b), g_fps.append(fa), f_fps.append(fb)
        game.eval("Module.resumeMainLoop(); true")
        after = bt.state(game)
        if not (after.get("velo") or 0) > 0:
            raise bt.Fail("the race was not on the move while measured (speed %s)" % after.get("velo"))
        # The floor drew on the canvas the game had all along, or the pairs compare nothing.
        if sizes != {(w, h)}:
            raise bt.Fail("the game's canvas changed while measuring: %s, the floor's %dx%d" % (sorted(sizes), w, h))
        return {"canvas": [w, h], "pixel_ratio": st["pixelRatio"], "antialias": aa["antialias"],
                "preserveDrawingBuffer": aa["preserveDrawingBuffer"], "context": aa, "renderer": ps["renderer"],
                "css": [PW, PH], "canvas_per_css": st["pixelRatio"], "pixel_ratio_after": after["pixelRatio"],
                "scene": after["scene"], "race_speed": after["velo"], "draw_calls": after["drawCalls"],
                "game_work_ms": after["workMs"],
                "game_gpu_ms": g_ms, "floor_gpu_ms": f_ms, "ratios": ratios, "game_fps": g_fps, "floor_fps": f_fps}
    finally:
        for c in (context, floor_context):
            if c:
                bcdp.call("Target.disposeBrowserContext", browserContextId=c)


def slow_4g(bcdp, dport, origin, runs):
    tap, race = [], []
    for _ in range(runs):
        context = bcdp.call("Target.createBrowserContext")["browserContextId"]
        try:
            target = bcdp.call("Target.createTarget", url="about:blank", browserContextId=context)["targetId"]
            cdp = bt.Cdp(dport, target=target)
            for d in ("Runtime", "Page", "Network"):
                cdp.call(d + ".enable")
            cdp.call("Network.emulateNetworkConditions", offline=False, **bt.SLOW_4G)
            cdp.call("Page.navigate", url=origin + "/index.html")
            bt.wait_for("tap to start", lambda: (bt.page_state(cdp) or {}).get("loadedMs"), 60, every=0.05)
            ps = bt.wait_for("the race data", lambda: (lambda p: p if p and p.get("secondStageMs") else None)(
                bt.page_state(cdp)), 90, every=0.05)
            tap.append(ps["loadedMs"] / 1000.0)
            race.append(ps["secondStageMs"] / 1000.0)
            cdp.ws.close()
        finally:
            bcdp.call("Target.disposeBrowserContext", browserContextId=context)
    return {"tap_to_start_s": tap, "race_data_s": race}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("site")
    ap.add_argument("--json")
    ap.add_argument("--pairs", type=int, default=6)
    ap.add_argument("--span", type=float, default=2.0)
    ap.add_argument("--loads", type=int, default=3)
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--devtools-port", type=int, default=0)
    # Measuring only: the game's address settings (e.g. "hide=Scenery&pixels=1"), several
    # with --query given again, measured in turn in the same browser.
    ap.add_argument("--query", action="append")
    a = ap.parse_args()
    out = {}
    sizes = os.path.join(os.path.dirname(os.path.abspath(a.site)), "sizes.json")
    out["download"] = json.load(open(sizes))["files"]
    work = tempfile.mkdtemp(prefix="ot-webbench-")
    site = os.path.join(work, "site")
    shutil.copytree(a.site, site)
    with open(os.path.join(site, "bench-floor.html"), "w") as f:
        f.write(FLOOR)
    server, port = bt.start_server(site, a.port)
    profile = os.path.join(work, "profile")
    browser = None
    ok = True
    try:
        browser, dport = bt.start_browser(profile, a.devtools_port)
        bcdp = bt.Cdp(dport, browser=True)
        origin = "http://127.0.0.1:%d" % port
        if a.query:
            out["queries"] = {q: gpu_pairs(bcdp, dport, origin, a.pairs, a.span, q) for q in a.query}
        else:
            out["gpu"] = gpu_pairs(bcdp, dport, origin, a.pairs, a.span)
            out["slow_4g"] = slow_4g(bcdp, dport, origin, a.loads)
    except bt.Fail as e:
        print("bench/web.py: %s" % e, file=sys.stderr)
        ok = False
    finally:
        if browser:
            browser.terminate()
            try:
                browser.wait(10)
            except Exception:
                browser.kill()
        server.terminate()
        shutil.rmtree(work, ignore_errors=True)
    # It measured what its name says: a race drawn by the game, frames shown by both pages.
    g = out.get("gpu")
    if g and not (g["scene"] == "PlayCarComum" and min(g["game_fps"]) > 5 and min(g["floor_fps"]) > 5):
        print("bench/web.py: the GPU pairs did not measure a running race beside the floor: %s" % g, file=sys.stderr)
        ok = False
    text = json.dumps(out, indent=1)
    if a.json:
        with open(a.json, "w") as f:
            f.write(text)
    print(text)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
