#!/usr/bin/python3
"""The web build in a real browser: headless Chromium emulating an 800 x 480 touch phone
taps through the intro and the menu into the race, holds the accelerate region, reads the
game's state hook to see the speed rise, and keeps a screenshot that must not be blank.

    tests/web/browser_test.py BUILD_DIR [--screenshot PATH] [--scenes DIR]

Drives the browser over the DevTools protocol (python3-websocket). Exit status 0 on
success, 1 on a failed check, 2 when the browser or the page cannot be reached.
"""
import argparse
import base64
import http.client
import json
import math
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time
import zlib

import websocket

W, H = 800, 480
# The accelerate touch region on an 800 x 480 screen: x 525..650, y 60..150 from the bottom.
ACCEL = ((525 + 650) / 2, H - (60 + 150) / 2)


class Fail(Exception):
    pass


def log(msg):
    print("test-web: " + msg, flush=True)


# --- the page server and the browser -------------------------------------------------

def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def start_server(root):
    port = free_port()
    proc = subprocess.Popen([sys.executable, "-m", "http.server", "--bind", "127.0.0.1", str(port),
                             "--directory", root], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(100):
        try:
            c = http.client.HTTPConnection("127.0.0.1", port, timeout=1)
            c.request("HEAD", "/index.html")
            if c.getresponse().status == 200:
                return proc, port
        except OSError:
            pass
        time.sleep(0.05)
    proc.kill()
    raise Fail("the page server did not start")


def chromium_path():
    for name in ("chromium", "chromium-browser"):
        p = shutil.which(name)
        if p:
            return p
    raise Fail("no chromium on PATH (scripts/install-deps-web installs it)")


def start_browser(profile):
    args = [chromium_path(), "--headless", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--no-first-run", "--no-default-browser-check", "--disable-extensions",
            "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
            "--disable-backgrounding-occluded-windows", "--mute-audio",
            "--user-data-dir=" + profile, "--remote-debugging-port=0",
            "--window-size=%d,%d" % (W, H), "about:blank"]
    if os.geteuid() == 0:
        args.insert(1, "--no-sandbox")  # Chromium's sandbox refuses to run as root
    proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    port_file = os.path.join(profile, "DevToolsActivePort")
    deadline = time.time() + 30
    while time.time() < deadline:
        if proc.poll() is not None:
            raise Fail("chromium exited at start: " + proc.stderr.read().decode(errors="replace")[-2000:])
        if os.path.exists(port_file):
            lines = open(port_file).read().split("\n")
            if len(lines) >= 2 and lines[0].strip():
                return proc, int(lines[0])
        time.sleep(0.05)
    raise Fail("chromium did not open its DevTools port")


class Cdp:
    """One page's DevTools session: commands by id, events kept for the log."""

    def __init__(self, port):
        c = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
        c.request("GET", "/json/list")
        pages = [t for t in json.loads(c.getresponse().read()) if t.get("type") == "page"]
        if not pages:
            raise Fail("the browser has no page")
        self.ws = websocket.create_connection(pages[0]["webSocketDebuggerUrl"], timeout=60,
                                              suppress_origin=True)
        self.next_id = 0
        self.console = []

    def call(self, method, **params):
        self.next_id += 1
        mid = self.next_id
        self.ws.send(json.dumps({"id": mid, "method": method, "params": params}))
        while True:
            msg = json.loads(self.ws.recv())
            if msg.get("id") == mid:
                if "error" in msg:
                    raise Fail("%s: %s" % (method, msg["error"].get("message")))
                return msg.get("result", {})
            self.event(msg)

    def event(self, msg):
        m = msg.get("method")
        if m == "Runtime.consoleAPICalled":
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in msg["params"]["args"])
            self.console.append(text)
        elif m == "Runtime.exceptionThrown":
            d = msg["params"]["exceptionDetails"]
            self.console.append("exception: " + d.get("exception", {}).get("description", d.get("text", "")))

    def eval(self, expr):
        r = self.call("Runtime.evaluate", expression=expr, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in r:
            raise Fail("page script failed: %s: %s" % (expr, r["exceptionDetails"].get("text")))
        return r["result"].get("value")

    def touch(self, kind, points):
        self.call("Input.dispatchTouchEvent", type=kind,
                  touchPoints=[{"x": x, "y": y, "id": i, "radiusX": 4, "radiusY": 4, "force": 1}
                               for i, (x, y) in points])

    def tap(self, x, y, hold=0.12):
        self.touch("touchStart", [(0, (x, y))])
        time.sleep(hold)
        self.touch("touchEnd", [])


def wait_for(what, poll, timeout, every=0.1):
    deadline = time.time() + timeout
    while True:
        v = poll()
        if v:
            return v
        if time.time() > deadline:
            raise Fail("timed out after %.0f s waiting for %s" % (timeout, what))
        time.sleep(every)


def state(cdp):
    s = cdp.eval("typeof Module !== 'undefined' && Module.calledRun && Module._ot_state_json ? "
                 "Module.ccall('ot_state_json', 'string', [], []) : null")
    return json.loads(s) if s else None


def check_game_rate(cdp, seconds=10.0):
    """Game frames run at 60 per second of real time whatever the browser's refresh rate:
    counts game frames and animation frames over the same span of the page's clock."""
    cdp.eval("window.otRaf = 0; (function count() { window.otRaf++; requestAnimationFrame(count); })(); true")
    probe = ("[JSON.parse(Module.ccall('ot_state_json', 'string', [], [])).gameFrames, "
             "window.otRaf, performance.now()]")
    f0, r0, t0 = cdp.eval(probe)
    time.sleep(seconds)
    f1, r1, t1 = cdp.eval(probe)
    span = (t1 - t0) / 1000.0
    game, display = (f1 - f0) / span, (r1 - r0) / span
    log("game frames: %d in %.2f s: %.2f a second at a display rate of %.1f Hz" % (f1 - f0, span, game, display))
    if abs(game - 60.0) > 1.0:
        raise Fail("the game ran %.2f frames a second, not 60" % game)


# --- where the menu's PLAY button is -----------------------------------------------

def play_button(scenes):
    """The screen position (CSS pixels from the top-left) of the menu's PLAY button,
    projected through the menu camera of the scene file."""
    scene = json.load(open(os.path.join(scenes, "TelaPlay.json")))
    objs = {}

    def walk(lst, prefix):
        for o in lst:
            path = prefix + o["name"]
            objs[path] = o
            walk(o.get("children", []), path + "/")

    walk(scene["objects"], "")
    cam = next(o for o in objs.values() if "camera" in o)
    if any(cam.get("euler", [0, 0, 0])) or any(objs["Buttons"].get("position", [0, 0, 0])):
        raise Fail("the menu camera turned or the buttons moved: update the projection in this test")
    cx, cy, cz = cam.get("position", [0, 0, 0])
    bx, by, bz = objs["Buttons/BtPlay"]["position"]
    depth = bz - cz
    half = math.tan(math.radians(cam["camera"].get("fov", 60)) / 2) * depth
    ndc_x = (bx - cx) / (half * W / H)
    ndc_y = (by - cy) / half
    return (W / 2 * (1 + ndc_x), H / 2 * (1 - ndc_y))


# --- the screenshot -----------------------------------------------------------------

def png_pixels(data):
    """RGB(A) rows of an 8-bit PNG, as (width, height, channels, bytes)."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise Fail("the screenshot is not a PNG")
    pos, idat, w = 8, b"", 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, ctype = struct.unpack(">IIBB", body[:10])
            if depth != 8 or ctype not in (2, 6):
                raise Fail("unexpected screenshot format")
            ch = 3 if ctype == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    stride = w * ch
    out = bytearray(h * stride)
    prev = bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - ch] if i >= ch else 0
            b = prev[i]
            c = prev[i - ch] if i >= ch else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        out[y * stride:(y + 1) * stride] = line
        prev = line
    return w, h, ch, bytes(out)


def check_not_blank(png):
    w, h, ch, px = png_pixels(png)
    counts = {}
    for y in range(0, h, 2):
        row = y * w * ch
        for x in range(0, w, 2):
            i = row + x * ch
            key = (px[i] >> 3, px[i + 1] >> 3, px[i + 2] >> 3)
            counts[key] = counts.get(key, 0) + 1
    total = sum(counts.values())
    top = max(counts.values()) / total
    log("screenshot %dx%d: %d colours, the commonest covers %.0f%%" % (w, h, len(counts), 100 * top))
    if len(counts) < 40 or top > 0.6:
        raise Fail("the screenshot looks blank (%d colours, commonest %.0f%%)" % (len(counts), 100 * top))


# --- a setting kept across a reload ---------------------------------------------------

def check_setting_survives_reload(cdp, port):
    """With the race's pause panel open on the full 800 x 480 screen: choose mph, resume
    (leaving the panel keeps the settings), reload the page, and find mph again."""
    cdp.call("Emulation.setSafeAreaInsetsOverride", insets={"left": 0, "right": 0, "top": 0, "bottom": 0})
    wait_for("the full screen again", lambda: (state(cdp) or {}).get("screen") == [W, H], 5)
    if not state(cdp)["paused"]:
        raise Fail("the pause panel is not open")
    # The panel's layout on 800 x 480: hw 400, hh 240, buttons 125 x 45.
    hw, hh = W // 2, H // 2
    a, b = hw * 0.25, hw * 0.125
    bw, bh = a + hw * 0.0625, hh * 0.125 + hh * 0.0625
    mph = (hw + a + bw / 2, hh + bh / 2)
    resume = (W - a - b + bw / 2, hh * 0.25 + bh / 2)
    cdp.tap(*mph)
    wait_for("mph chosen", lambda: (state(cdp) or {}).get("kmh") is False, 5)
    cdp.tap(*resume)
    wait_for("the race resumed", lambda: (state(cdp) or {}).get("paused") is False, 5)
    kept = wait_for("the settings in local storage", lambda: cdp.eval(
        "window.localStorage.getItem('overtake/settings.json')"), 5)
    if '"mph"' not in kept:
        raise Fail("local storage holds no mph: %s" % kept)
    cdp.call("Page.reload", ignoreCache=False)
    wait_for("the page to load the game again", lambda: cdp.eval("window.otPage && window.otPage.loadedMs"), 90)
    cdp.tap(W / 2, H / 2)
    s = wait_for("the intro after the reload", lambda: (lambda s: s if s and s["frame"] > 0 else None)(state(cdp)), 30)
    if s["kmh"] is not False:
        raise Fail("after the reload the speed unit is km/h again")
    log("settings: mph chosen in the pause panel is still chosen after a reload")


# --- the run -------------------------------------------------------------------------

def run(build, scenes, shot, verbose=False, network_kbps=0):
    for f in ("index.html", "overtake.js", "overtake.wasm", "overtake.data"):
        if not os.path.exists(os.path.join(build, f)):
            raise Fail("no %s in %s: run make web first" % (f, build))
    server, port = start_server(build)
    profile = tempfile.mkdtemp(prefix="ot-chromium-")
    browser = None
    cdp = None
    try:
        browser, dport = start_browser(profile)
        cdp = Cdp(dport)
        cdp.call("Runtime.enable")
        cdp.call("Page.enable")
        cdp.call("Emulation.setDeviceMetricsOverride", width=W, height=H, deviceScaleFactor=1, mobile=True,
                 screenOrientation={"type": "landscapePrimary", "angle": 90})
        cdp.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        cdp.call("Emulation.setFocusEmulationEnabled", enabled=True)

        if network_kbps:
            # A phone's network: the download time of the build, as a player would wait it.
            cdp.call("Network.enable")
            cdp.call("Network.setCacheDisabled", cacheDisabled=True)
            cdp.call("Network.emulateNetworkConditions", offline=False, latency=150,
                     downloadThroughput=network_kbps * 1000 / 8, uploadThroughput=network_kbps * 1000 / 8)
        t0 = time.time()
        cdp.call("Page.navigate", url="http://127.0.0.1:%d/index.html" % port)
        loaded = wait_for("the page to load the game", lambda: cdp.eval(
            "window.otPage && window.otPage.loadedMs"), 90)
        log("loaded in %.0f ms (page's own clock; %.1f s from navigation)" % (loaded, time.time() - t0))
        if cdp.eval("getComputedStyle(document.getElementById('rotate')).display") != "none":
            raise Fail("the rotate hint shows on a landscape screen")
        if cdp.eval("getComputedStyle(document.getElementById('canvas')).touchAction") != "none":
            raise Fail("the canvas lets the browser take touch gestures")

        # Tap to start: the intro runs, and the tap lets the sound play.
        tapped = time.time()
        cdp.tap(W / 2, H / 2)
        s = wait_for("the intro", lambda: (lambda s: s if s and s["frame"] > 0 else None)(state(cdp)), 30)
        audio = cdp.eval("typeof AL !== 'undefined' && AL.currentCtx ? AL.currentCtx.audioCtx.state : 'none'")
        log("started: scene %s after %.2f s, canvas %dx%d, audio context %s" % (
            s["scene"], time.time() - tapped, s["screen"][0], s["screen"][1], audio))
        if s["audio"] and audio != "running":
            raise Fail("the tap to start left the audio context %s" % audio)
        if s["screen"] != [W, H]:
            raise Fail("the canvas is %dx%d pixels, not the screen's %dx%d" % (s["screen"][0], s["screen"][1], W, H))

        # The intro hands over to the menu by itself.
        wait_for("the menu", lambda: (state(cdp) or {}).get("scene") == "TelaPlay", 60)
        time.sleep(1.0)  # the buttons come in
        px, py = play_button(scenes)
        log("menu: tapping PLAY at (%.0f, %.0f)" % (px, py))
        race = None
        for _ in range(5):
            cdp.tap(px, py)
            try:
                race = wait_for("the race", lambda: (lambda s: s if s and s["velo"] is not None else None)(
                    state(cdp)), 5)
                break
            except Fail:
                pass
        if not race:
            raise Fail("PLAY did not start the race (scene %s)" % (state(cdp) or {}).get("scene"))
        log("race: scene %s, speed %s" % (race["scene"], race["velo"]))
        time.sleep(1.0)
        before = state(cdp)["velo"]

        # Hold the accelerate region.
        cdp.touch("touchStart", [(0, ACCEL)])
        time.sleep(3.0)
        held = state(cdp)
        cdp.touch("touchMove", [(0, (ACCEL[0] + 1, ACCEL[1]))])
        time.sleep(1.0)
        after = state(cdp)
        log("accelerating: speed %.4f -> %.4f -> %.4f" % (before, held["velo"], after["velo"]))
        if not after["velo"] > before:
            raise Fail("holding the accelerate region did not raise the speed (%s -> %s)" %
                       (before, after["velo"]))
        shot_data = base64.b64decode(cdp.call("Page.captureScreenshot", format="png")["data"])
        cdp.touch("touchEnd", [])
        log("frame time %.2f ms (%.1f fps), engine and render %.2f ms, %d draw calls" % (
            after["frameMs"], after["fps"], after["workMs"], after["drawCalls"]))
        check_not_blank(shot_data)
        check_game_rate(cdp)
        if shot:
            os.makedirs(os.path.dirname(os.path.abspath(shot)), exist_ok=True)
            with open(shot, "wb") as f:
                f.write(shot_data)
            log("screenshot in %s (%d KB)" % (shot, len(shot_data) // 1024))

        # Hiding the page (another app, the lock screen) opens the pause panel.
        if after["paused"]:
            raise Fail("the race was paused before the page was hidden")
        cdp.eval("Object.defineProperty(document, 'hidden', {configurable: true, get: () => true});"
                 "Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => 'hidden'});"
                 "document.dispatchEvent(new Event('visibilitychange')); true")
        wait_for("the pause panel after the page was hidden", lambda: (state(cdp) or {}).get("paused"), 10)
        if s["audio"]:
            wait_for("the sound held while hidden", lambda: cdp.eval(
                "AL.currentCtx.audioCtx.state") == "suspended", 5)
        log("hidden page: the race paused, the sound held")

        # Held upright, a phone shows the rotate hint over the game.
        cdp.call("Emulation.setDeviceMetricsOverride", width=H, height=W, deviceScaleFactor=1, mobile=True,
                 screenOrientation={"type": "portraitPrimary", "angle": 0})
        wait_for("the rotate hint in portrait", lambda: cdp.eval(
            "getComputedStyle(document.getElementById('rotate')).display") != "none", 5)
        log("portrait: the rotate hint shows")

        # A notched phone: the game, its dashboard and arrows, keeps inside the safe area.
        cdp.call("Emulation.setDeviceMetricsOverride", width=W, height=H, deviceScaleFactor=1, mobile=True,
                 screenOrientation={"type": "landscapePrimary", "angle": 90})
        inset = {"left": 44, "right": 30, "top": 0, "bottom": 20}
        cdp.call("Emulation.setSafeAreaInsetsOverride", insets=inset)
        want = [W - inset["left"] - inset["right"], H - inset["top"] - inset["bottom"]]
        wait_for("the game to fit the safe area", lambda: (state(cdp) or {}).get("screen") == want, 5)
        rect = cdp.eval("(r => [r.left, r.top])(document.getElementById('canvas').getBoundingClientRect())")
        if rect != [inset["left"], inset["top"]]:
            raise Fail("the canvas is at %s, not inside the safe area" % rect)
        log("safe area: the game is %dx%d at (%d, %d)" % (want[0], want[1], rect[0], rect[1]))
        check_setting_survives_reload(cdp, port)
        stopped = cdp.eval("window.otPage.stopped")
        if stopped:
            raise Fail("the game stopped: " + stopped)
        if verbose:
            for line in cdp.console:
                print("  console: " + line)
    except Fail:
        if cdp:
            for line in cdp.console[-30:]:
                print("  console: " + line, file=sys.stderr)
        raise
    finally:
        if cdp:
            try:
                cdp.ws.close()
            except Exception:
                pass
        if browser:
            browser.terminate()
            try:
                browser.wait(10)
            except subprocess.TimeoutExpired:
                browser.kill()
        server.terminate()
        server.wait(10)
        shutil.rmtree(profile, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--screenshot")
    ap.add_argument("--scenes", default=os.path.join(os.path.dirname(__file__), "..", "..", "scenes"))
    ap.add_argument("-v", "--verbose", action="store_true", help="print the page's console")
    ap.add_argument("--network-kbps", type=int, default=0, help="emulate a network of this speed")
    a = ap.parse_args()
    try:
        run(a.build, a.scenes, a.screenshot, a.verbose, a.network_kbps)
    except Fail as e:
        log("FAIL: %s" % e)
        return 1
    log("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
