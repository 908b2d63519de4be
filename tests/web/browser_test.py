#!/usr/bin/python3
"""The web build in a real browser: headless Chromium emulating an 800 x 480 touch phone
loads the site over an emulated slow 4G network (our own server, as `make serve-web`),
taps through the intro and the menu into the race, holds the accelerate region, reads the
game's state hook to see the speed rise, keeps a screenshot that must not be blank, pauses
with the touch pause button, checks the wake lock, the installability of the page, the
pixel budget of a dense screen and the canvas's context settings, reopens the game from the
service worker's copy with the network off, and fails the page's files: once (the retries
load the game) and for good (the page says what failed in both languages, and a tap tries
again).

    tests/web/browser_test.py SITE_DIR [--screenshot PATH] [--scenes DIR]

Drives the browser over the DevTools protocol (python3-websocket). Exit status 0 on
success, 1 on a failed check, 2 when the browser or the page cannot be reached.
"""
import argparse
import base64
import http.client
import json
import math
import os
import re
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


SERVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "web", "serve.py")

# Slow 4G as phone networks are benchmarked: 1.6 Mbit/s down, 750 kbit/s up, 150 ms round trip.
SLOW_4G = {"latency": 150, "downloadThroughput": 1.6e6 / 8, "uploadThroughput": 750e3 / 8}
FIRST_VISIT_BUDGET = 800 * 1024


def start_server(root, port=0):
    port = port or free_port()
    proc = subprocess.Popen([sys.executable, SERVER, root, "--bind", "127.0.0.1", "--port", str(port), "--quiet"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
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


def start_browser(profile, devtools_port=0):
    args = [chromium_path(), "--headless", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--no-first-run", "--no-default-browser-check", "--disable-extensions",
            "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
            "--disable-backgrounding-occluded-windows", "--mute-audio",
            "--user-data-dir=" + profile, "--remote-debugging-port=%d" % devtools_port,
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
        # Given a port of its own, this Chromium writes no port file: it is up once the port
        # answers.
        if devtools_port:
            try:
                socket.create_connection(("127.0.0.1", devtools_port), timeout=0.2).close()
                return proc, devtools_port
            except OSError:
                pass
        time.sleep(0.05)
    raise Fail("chromium did not open its DevTools port")


class Cdp:
    """One DevTools session (a page's, or the browser's own): commands by id, events kept
    for the log and the byte count."""

    def __init__(self, port, browser=False, target=None):
        c = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
        if target:
            url = "ws://127.0.0.1:%d/devtools/page/%s" % (port, target)
        elif browser:
            url = json.loads((c.request("GET", "/json/version"), c.getresponse().read())[1])["webSocketDebuggerUrl"]
        else:
            c.request("GET", "/json/list")
            pages = [t for t in json.loads(c.getresponse().read()) if t.get("type") == "page"]
            if not pages:
                raise Fail("the browser has no page")
            url = pages[0]["webSocketDebuggerUrl"]
        self.ws = websocket.create_connection(url, timeout=60, suppress_origin=True)
        self.next_id = 0
        self.console = []
        self.transferred = 0  # bytes on the wire (headers and compressed bodies)
        self.responses = {}   # request id -> (url, content encoding, from the service worker)
        self.on_paused = None  # called with each Fetch.requestPaused event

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

    def send(self, method, **params):
        """A command whose answer is not waited for (answers to paused requests)."""
        self.next_id += 1
        self.ws.send(json.dumps({"id": self.next_id, "method": method, "params": params}))

    def event(self, msg):
        m = msg.get("method")
        if m == "Fetch.requestPaused" and self.on_paused:
            self.on_paused(msg["params"])
        if m == "Runtime.consoleAPICalled":
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in msg["params"]["args"])
            self.console.append(text)
        elif m == "Runtime.exceptionThrown":
            d = msg["params"]["exceptionDetails"]
            self.console.append("exception: " + d.get("exception", {}).get("description", d.get("text", "")))
        elif m == "Network.responseReceived":
            r = msg["params"]["response"]
            enc = {k.lower(): v for k, v in r.get("headers", {}).items()}.get("content-encoding", "")
            self.responses[msg["params"]["requestId"]] = (r["url"], enc, r.get("fromServiceWorker", False))
        elif m == "Network.loadingFinished":
            self.transferred += msg["params"].get("encodedDataLength", 0)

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
    counts game frames and animation frames over the same span of the page's clock. A stall
    of the browser longer than five game frames is dropped by design (no burst after it):
    the time dropped is left out of the span and reported."""
    cdp.eval("window.otRaf = 0; (function count() { window.otRaf++; requestAnimationFrame(count); })(); true")
    # Read in an animation frame, just after the game's own: the game's clock has then taken
    # in all real time up to that frame. Read at any moment, a stall the game has not yet
    # seen would fall in the span on one side and in the time dropped on the other (62 a
    # second on a loaded machine).
    probe = ("new Promise(r => requestAnimationFrame(() => r("
             "(s => [s.gameFrames, s.droppedSeconds, window.otRaf, performance.now()])"
             "(JSON.parse(Module.ccall('ot_state_json', 'string', [], []))))))")
    f0, d0, r0, t0 = cdp.eval(probe)
    time.sleep(seconds)
    f1, d1, r1, t1 = cdp.eval(probe)
    span = (t1 - t0) / 1000.0
    dropped = d1 - d0
    game, display = (f1 - f0) / (span - dropped), (r1 - r0) / span
    log("game frames: %d in %.2f s (%.3f s of stalls dropped): %.2f a second at a display rate of %.1f Hz" % (
        f1 - f0, span, dropped, game, display))
    if abs(game - 60.0) > 1.0:
        raise Fail("the game ran %.2f frames a second, not 60" % game)


# --- where the menu's PLAY button is -----------------------------------------------

def shown_button(cdp, scenes, button="Buttons/BtPlay"):
    """Where a menu button is on the screen (CSS pixels from the top-left): as the game shows
    it (the buttons grow for the screen's density), else projected from the scene file."""
    s = state(cdp) or {}
    name = button.rsplit("/", 1)[-1]
    for b in s.get("buttons3d", []):
        if b["name"] == name:
            x, y, w, h = b["rect"]
            ratio = s.get("pixelRatio", 1) or 1
            left, top = cdp.eval("(r => [r.left, r.top])(document.getElementById('canvas').getBoundingClientRect())")
            return (left + (x + w / 2) / ratio, top + (y + h / 2) / ratio)
    return play_button(scenes, button)


def play_button(scenes, button="Buttons/BtPlay"):
    """The screen position (CSS pixels from the top-left) of the menu's PLAY button (or
    another of its buttons), projected through the menu camera of the scene file."""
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
    bx, by, bz = objs[button]["position"]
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
    time.sleep(0.5)
    tap_button(cdp, "gui_mph", "mph")
    wait_for("mph chosen", lambda: (state(cdp) or {}).get("kmh") is False, 5)
    time.sleep(0.2)
    tap_button(cdp, "gui_resume", "resume")
    wait_for("the race resumed", lambda: (state(cdp) or {}).get("paused") is False, 5)
    kept = wait_for("the settings in local storage", lambda: cdp.eval(
        "window.localStorage.getItem('overtake/settings.json')"), 5)
    if '"mph"' not in kept:
        raise Fail("local storage holds no mph: %s" % kept)
    cdp.eval("window.otPage = null; true")  # so the wait below sees the new page, not this one
    cdp.call("Page.reload", ignoreCache=False)
    wait_for("the page to load the game again", lambda: (page_state(cdp) or {}).get("loadedMs"), 90)
    cdp.tap(W / 2, H / 2)
    s = wait_for("the intro after the reload", lambda: (lambda s: s if s and s["frame"] > 0 else None)(state(cdp)), 30)
    if s["kmh"] is not False:
        raise Fail("after the reload the speed unit is km/h again")
    log("settings: mph chosen in the pause panel is still chosen after a reload")


# --- the run -------------------------------------------------------------------------

def page_state(cdp):
    """The page's own record (window.otPage), or None while a new page is coming in."""
    try:
        v = cdp.eval("JSON.stringify(window.otPage || null)")
    except Fail:
        return None
    return json.loads(v) if v else None


def tap_button(cdp, picture_prefix, what):
    """Taps the GUI button whose picture starts with picture_prefix (canvas pixels)."""
    s = state(cdp) or {}
    for b in s.get("buttons", []):
        if b["picture"].startswith(picture_prefix):
            x, y, w, h = b["rect"]
            ratio = s.get("pixelRatio", 1) or 1
            left, top = cdp.eval("(r => [r.left, r.top])(document.getElementById('canvas').getBoundingClientRect())")
            cdp.tap(left + (x + w / 2) / ratio, top + (y + h / 2) / ratio)
            return
    raise Fail("no %s button on screen (buttons: %s)" % (what, [b["picture"] for b in s.get("buttons", [])]))


TILT_WORDS = ("Tilt Steering", "Virar Inclinando", "Sensor denied", "Sensor negado")


def tilt_toggle(cdp):
    """The options card's tilt steering toggle of the last GUI pass, or None."""
    for c in (state(cdp) or {}).get("controls", []):
        if c["kind"] == "toggle" and c["picture"].strip() in TILT_WORDS:
            return c
    return None


def tap_canvas_rect(cdp, rect):
    """Taps the middle of a rectangle of canvas pixels (from the top left)."""
    x, y, w, h = rect
    ratio = (state(cdp) or {}).get("pixelRatio", 1) or 1
    left, top = cdp.eval("(r => [r.left, r.top])(document.getElementById('canvas').getBoundingClientRect())")
    cdp.tap(left + (x + w / 2) / ratio, top + (y + h / 2) / ratio)


def check_tilt(cdp):
    """Tilt steering on a touch screen's browser: offered on the options screen, the motion
    sensor asked for from the tap that turns it on (a stand-in for the question iOS asks,
    refused and then granted), and the phone's orientation, as the screen is turned, its lean."""
    tilt = state(cdp)["tilt"]
    if not tilt["sensor"] or tilt["on"]:
        raise Fail("a phone's browser should offer tilt steering, off at first: %s" % tilt)
    # The row lies down the card's list: the scroll bar brings it into view.
    bar = next((c for c in state(cdp)["controls"] if c["kind"] == "slider" and c["rect"][2] < c["rect"][3]), None)
    for k in range(1, 9):
        if tilt_toggle(cdp):
            break
        if not bar:
            raise Fail("no tilt steering row and no scroll bar on the options screen")
        x, y, w, h = bar["rect"]
        ratio = state(cdp).get("pixelRatio", 1) or 1
        left, top = cdp.eval("(r => [r.left, r.top])(document.getElementById('canvas').getBoundingClientRect())")
        at = lambda yy: (left + (x + w / 2) / ratio, top + yy / ratio)
        cdp.touch("touchStart", [(0, at(y + 2))])
        time.sleep(0.05)
        cdp.touch("touchMove", [(0, at(y + 2 + h * k / 16))])
        time.sleep(0.1)
        cdp.touch("touchEnd", [])
        time.sleep(0.2)
    toggle = wait_for("the tilt steering row", lambda: tilt_toggle(cdp), 3)
    cdp.eval("window.otAsked = 0; window.otAnswer = 'denied'; DeviceOrientationEvent.requestPermission = () => "
             "{ window.otAsked++; return Promise.resolve(window.otAnswer); }; true")
    tap_canvas_rect(cdp, toggle["hit"])
    wait_for("the refused sensor's note", lambda: (tilt_toggle(cdp) or {}).get("picture", "").strip() in
             ("Sensor denied", "Sensor negado") and not state(cdp)["tilt"]["on"], 5)
    cdp.eval("window.otAnswer = 'granted'; true")
    time.sleep(0.4)
    tap_canvas_rect(cdp, tilt_toggle(cdp)["hit"])
    wait_for("tilt steering on", lambda: state(cdp)["tilt"]["on"], 5)
    time.sleep(0.3)
    asked = cdp.eval("window.otAsked")
    if asked != 2:
        raise Fail("the sensor was asked for %s times by two taps that turned tilt steering on" % asked)

    def lean(beta, gamma, angle, kind):
        cdp.call("Emulation.setDeviceMetricsOverride", width=W, height=H, deviceScaleFactor=1, mobile=True,
                 screenOrientation={"type": kind, "angle": angle})
        cdp.eval("window.dispatchEvent(new DeviceOrientationEvent('deviceorientation', "
                 "{alpha: 0, beta: %s, gamma: %s})); true" % (beta, gamma))
        time.sleep(0.15)
        return state(cdp)["tilt"]["lean"]
    # Held up like a wheel, lying on its side: the device's top raised leans the screen's
    # right side down, and the other way round with the picture turned the other way.
    got = [lean(12, -60, 90, "landscapePrimary"), lean(12, -60, 270, "landscapeSecondary"),
           lean(0, -20, 0, "portraitPrimary")]
    lean(0, 0, 90, "landscapePrimary")
    if got != [12.0, -12.0, -20.0]:
        raise Fail("device orientations read as leans %s, not [12, -12, -20]" % got)
    tap_canvas_rect(cdp, tilt_toggle(cdp)["hit"])
    wait_for("tilt steering off again", lambda: not state(cdp)["tilt"]["on"], 5)
    log("tilt steering: offered, asked for the sensor from the tap (refused: off with a note; granted: on), "
        "leans %s from landscape, the other landscape and upright" % got)


def load_to_tap(cdp, url, what, timeout=90):
    """Navigates and waits for "tap to start"; returns seconds from navigation."""
    cdp.eval("window.otPage = null; true")
    t0 = time.time()
    cdp.call("Page.navigate", url=url)
    wait_for(what, lambda: (page_state(cdp) or {}).get("loadedMs"), timeout, every=0.05)
    return time.time() - t0, page_state(cdp)["loadedMs"]


NEW_BUILD = "0123456789ab"


def new_build(site):
    """Changes the site as a new build would: another page and another service worker."""
    for f in ("index.html", "sw.js"):
        for ext in (".gz", ".br"):
            if os.path.exists(os.path.join(site, f + ext)):
                os.remove(os.path.join(site, f + ext))
    p = os.path.join(site, "index.html")
    html = open(p, encoding="utf-8").read().replace("<title>", '<meta name="ot-build" content="next">\n<title>', 1)
    open(p, "w", encoding="utf-8").write(html)
    p = os.path.join(site, "sw.js")
    sw = open(p, encoding="utf-8").read()
    sw, n = re.subn(r"const BUILD = '[0-9a-f]+';", "const BUILD = '%s';" % NEW_BUILD, sw)
    if n != 1:
        raise Fail("sw.js has no build id to change")
    open(p, "w", encoding="utf-8").write(sw)


# --- loads that recover --------------------------------------------------------------

FILES = (("wasm", r"/overtake\.[0-9a-f]+\.wasm$"), ("js", r"/overtake\.[0-9a-f]+\.js$"),
         ("first", r"/first\.[0-9a-f]+\.pack$"), ("menu", r"/menu\.[0-9a-f]+\.pack$"),
         ("second", r"/second\.[0-9a-f]+\.pack$"))


def failing(cdp, plan):
    """Fails the requests of the files in plan (kind -> how many times, or None: always) as
    a dropped connection would, and lets every other request through. Returns the list of
    kinds failed so far."""
    failed = []

    def on(p):
        path = p["request"]["url"].split("?")[0]
        kind = next((k for k, rx in FILES if re.search(rx, path)), None)
        left = plan.get(kind, 0)
        if kind and (left is None or left > 0):
            if left is not None:
                plan[kind] = left - 1
            failed.append(kind)
            cdp.send("Fetch.failRequest", requestId=p["requestId"], errorReason="ConnectionFailed")
        else:
            cdp.send("Fetch.continueRequest", requestId=p["requestId"])

    cdp.on_paused = on
    cdp.call("Fetch.enable", patterns=[{"urlPattern": "*"}])
    return failed


def shown(cdp, element_id):
    return cdp.eval("(e => !!e && getComputedStyle(e).display !== 'none' && e.getBoundingClientRect().width > 0)"
                    "(document.getElementById('%s'))" % element_id)


def tap_element(cdp, element_id):
    x, y, w, h = cdp.eval("(r => [r.left, r.top, r.width, r.height])(document.getElementById('%s')"
                          ".getBoundingClientRect())" % element_id)
    if w < 48 or h < 48:
        raise Fail("#%s is %dx%d CSS px, under a finger's 48" % (element_id, w, h))
    cdp.tap(x + w / 2, y + h / 2)


def check_loads_recover(bcdp, dport, origin):
    """Every file the page fetches is asked for again when a request fails: each failed once
    still gives "tap to start" and the race data. A file that never comes is named, in
    English and Portuguese, with a tap that tries again and then loads the game. In a
    browser context of its own (a fresh profile: nothing cached, no service worker)."""
    url = origin + "/index.html"
    context = bcdp.call("Target.createBrowserContext")["browserContextId"]
    target = bcdp.call("Target.createTarget", url="about:blank", browserContextId=context)["targetId"]
    cdp = Cdp(dport, target=target)
    for domain in ("Runtime", "Page", "Network"):
        cdp.call(domain + ".enable")
    cdp.call("Emulation.setDeviceMetricsOverride", width=W, height=H, deviceScaleFactor=1, mobile=True,
             screenOrientation={"type": "landscapePrimary", "angle": 90})
    cdp.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
    # From the network every time: no service worker (it would answer from its copy, where no
    # request fails) and no HTTP cache.
    cdp.call("Page.addScriptToEvaluateOnNewDocument", source=(
        "navigator.serviceWorker.register = () => Promise.reject(new Error('no worker in this check'));"))
    cdp.call("Network.setCacheDisabled", cacheDisabled=True)
    plan = {"wasm": 1, "js": 1, "first": 1, "menu": 1, "second": 1}
    failed = failing(cdp, plan)
    try:
        took, _ = load_to_tap(cdp, url, "tap to start with every file failed once", 60)
        cdp.tap(W / 2, H / 2)
        wait_for("the race data after its failed request", lambda: (page_state(cdp) or {}).get("secondStageMs"), 60)
        if sorted(failed) != sorted(plan):
            raise Fail("the requests failed were %s, not one of each file" % failed)
        retried = page_state(cdp)["retries"]
        log("each file failed once (%s): asked for again, tap to start after %.2f s, the race data in" % (
            ", ".join(sorted(failed)), took))
        kinds = {k for name in retried for k, rx in FILES if re.search(rx, "/" + name)}
        if not {"wasm", "js", "first", "menu", "second"} <= kinds:
            raise Fail("the page asked again only for %s" % retried)

        # For good: the message names what failed, in both languages, and a tap tries again.
        for kind, what_en, what_pt in (("wasm", "code", "código"), ("first", "game's data", "dados do jogo"),
                                       ("js", "loader", "carregador")):
            plan.clear()
            plan[kind] = None
            cdp.eval("window.otPage = null; true")
            cdp.call("Page.navigate", url=url)
            wait_for("the message for %s" % kind, lambda: (page_state(cdp) or {}).get("failed") and shown(
                cdp, "retry"), 30)
            en, pt = cdp.eval("[...document.querySelectorAll('#failed .en, #failed .pt')].map(e => e.textContent)")
            if what_en not in en or what_pt not in pt or shown(cdp, "status"):
                raise Fail("the message for a %s that never came: %r / %r" % (kind, en, pt))
            plan.clear()
            tap_element(cdp, "retry")
            wait_for("tap to start after the retry tap", lambda: (page_state(cdp) or {}).get("loadedMs"), 60)
            log("%s failed for good: \"%s\" / \"%s\", and the retry tap loaded the game" % (kind, en, pt))

        # The menu's data or the race data failed for good: a note over the running game,
        # and a tap on it.
        for kind, what_en, what_pt, stage in (("menu", "menu's data", "dados do menu", "menuStageMs"),
                                              ("second", "race data", "corrida", "secondStageMs")):
            plan.clear()
            plan[kind] = None
            load_to_tap(cdp, url, "tap to start without %s" % what_en)
            cdp.tap(W / 2, H / 2)
            wait_for("the note about %s" % what_en, lambda: shown(cdp, "note"), 30)
            en, pt = cdp.eval("[...document.querySelectorAll('#note .en, #note .pt')].map(e => e.textContent)")
            if what_en not in en or what_pt not in pt:
                raise Fail("the note for %s: %r / %r" % (what_en, en, pt))
            if (state(cdp) or {}).get("frame", 0) <= 0:
                raise Fail("the game stopped while %s failed" % what_en)
            plan.clear()
            tap_element(cdp, "note")
            wait_for("%s after the tap on the note" % what_en, lambda: (page_state(cdp) or {}).get(stage), 60)
            if shown(cdp, "note"):
                raise Fail("the note stayed after %s came" % what_en)
            log("%s failed for good: \"%s\" / \"%s\" over the game; the tap on it brought it" % (what_en, en, pt))
    except Fail:
        for line in cdp.console[-20:]:
            print("  console (recovery): " + line, file=sys.stderr)
        raise
    finally:
        cdp.ws.close()
        bcdp.call("Target.closeTarget", targetId=target)
        bcdp.call("Target.disposeBrowserContext", browserContextId=context)


PHONES = [(844, 390), (915, 412)]
NOTCH = {"left": 47, "right": 47, "top": 0, "bottom": 21}
FINGER_CSS = 48
GESTURE_CSS = 16  # kept clear at the bottom where the page reports no inset


def check_phone_sizes(cdp):
    """With the pause panel open, on each phone profile at 3 device pixels per CSS pixel."""
    if not (state(cdp) or {}).get("paused"):
        raise Fail("the pause panel is not open for the phone sizes")
    for w, h in PHONES:
        for inset in ({}, NOTCH):
            cdp.call("Emulation.setSafeAreaInsetsOverride", insets=inset)
            cdp.call("Emulation.setDeviceMetricsOverride", width=w, height=h, deviceScaleFactor=3, mobile=True,
                     screenOrientation={"type": "landscapePrimary", "angle": 90})
            cw, ch = w - inset.get("left", 0) - inset.get("right", 0), h - inset.get("top", 0) - inset.get("bottom", 0)
            st = wait_for("the canvas on a %dx%d phone" % (w, h), lambda: (lambda s: s if s and abs(
                s["screen"][0] / s["pixelRatio"] - cw) < 2 else None)(state(cdp)), 5)
            time.sleep(0.5)
            st = state(cdp)
            r = st["pixelRatio"] or 1
            strip = 0 if inset.get("bottom") else GESTURE_CSS
            where = "%dx%d %s" % (w, h, "with a notch" if inset else "without insets")
            if not st["controls"]:
                raise Fail("no controls on the pause panel at %s" % where)
            smallest = 1e9
            for c in st["controls"]:
                for what in ("rect", "hit"):
                    x, y, cw_, ch_ = [v / r for v in c[what]]
                    side = min(cw_, ch_)
                    smallest = min(smallest, side)
                    if side < FINGER_CSS - 0.5:
                        raise Fail("%s: %s %s %s is %.1f CSS px on its short side" % (
                            where, c["kind"], c["picture"], what, side))
                    if x < -0.5 or y < -0.5 or x + cw_ > cw + 0.5 or y + ch_ > ch - strip + 0.5:
                        raise Fail("%s: %s %s %s at %s leaves the safe area or lies on the gesture strip" % (
                            where, c["kind"], c["picture"], what, [x, y, cw_, ch_]))
            log("%s: %d controls of the pause panel, the smallest %.0f CSS px" % (where, len(st["controls"]), smallest))


def cpu_seconds(browser_cdp):
    """CPU seconds so far of the page's renderer, the GPU process and all the browser's processes."""
    procs = browser_cdp.call("SystemInfo.getProcessInfo")["processInfo"]
    by = {}
    for p in procs:
        by[p["type"]] = by.get(p["type"], 0) + p["cpuTime"]
    return by


def run(build, scenes, shot, verbose=False, network_kbps=0, port=0, devtools_port=0):
    for f in ("index.html", "sw.js"):
        if not os.path.exists(os.path.join(build, f)):
            raise Fail("no %s in %s: run make web first (the site is build-web/site)" % (f, build))
    # A copy of the site, so the test can put a "new build" on the server at the end.
    work = tempfile.mkdtemp(prefix="ot-site-")
    site = os.path.join(work, "site")
    shutil.copytree(build, site)
    server, port = start_server(site, port)
    profile = tempfile.mkdtemp(prefix="ot-chromium-")
    browser = None
    cdp = None
    origin = "http://127.0.0.1:%d" % port
    try:
        browser, dport = start_browser(profile, devtools_port)
        cdp = Cdp(dport)
        bcdp = Cdp(dport, browser=True)
        cdp.call("Runtime.enable")
        cdp.call("Page.enable")
        cdp.call("Network.enable")
        cdp.call("Performance.enable")
        cdp.call("Emulation.setDeviceMetricsOverride", width=W, height=H, deviceScaleFactor=1, mobile=True,
                 screenOrientation={"type": "landscapePrimary", "angle": 90})
        cdp.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        cdp.call("Emulation.setFocusEmulationEnabled", enabled=True)
        bcdp.call("Browser.grantPermissions", origin=origin, permissions=["wakeLockScreen"])

        # First visit over a phone's slow 4G (or the given speed): what a new player waits.
        net = dict(SLOW_4G)
        if network_kbps:
            net.update(downloadThroughput=network_kbps * 1000 / 8, uploadThroughput=network_kbps * 1000 / 8)
        cdp.call("Network.emulateNetworkConditions", offline=False, **net)
        took, loaded = load_to_tap(cdp, origin + "/index.html", "the page to load the game")
        first_bytes = cdp.transferred
        encodings = {}
        for url, enc, _ in cdp.responses.values():
            encodings[url.rsplit("/", 1)[-1]] = enc or "identity"
        summary = ["first visit %.2f s to tap to start, %d KB" % (took, first_bytes // 1024)]
        log("first visit over %.1f Mbit/s, %d ms round trip: tap to start after %.2f s (page's clock %.0f ms), "
            "%d KB transferred" % (net["downloadThroughput"] * 8 / 1e6, net["latency"], took, loaded, first_bytes // 1024))
        log("content encodings: " + ", ".join("%s %s" % kv for kv in sorted(encodings.items())))
        # What "tap to start" waits for must fit 5 s of slow 4G with its round trips and the
        # wasm's compilation: about 800 KB. Bytes, unlike seconds, do not depend on the machine.
        if not network_kbps and first_bytes > FIRST_VISIT_BUDGET:
            raise Fail("the first visit transfers %d KB before tap to start, over the %d KB that slow 4G "
                       "brings in 5 s: move something to the second data pack" % (
                           first_bytes // 1024, FIRST_VISIT_BUDGET // 1024))
        if any(n.endswith((".wasm", ".pack", ".js")) and e not in ("br", "gzip") for n, e in encodings.items()):
            raise Fail("the server sent a large file uncompressed: %s" % encodings)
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
        # The canvas fills the screen, at one pixel per CSS pixel on a plain screen; a software
        # renderer starts under that (0.75), where it can hold 60 frames a second.
        ps = page_state(cdp)
        r = s["pixelRatio"]
        if not (0.5 <= r <= 0.75 if ps["softwareRenderer"] else r == 1) or \
                any(abs(s["screen"][k] - (W, H)[k] * r) > 1 for k in (0, 1)):
            raise Fail("the canvas is %dx%d pixels (%.2f per CSS pixel) on the screen's %dx%d" % (
                s["screen"][0], s["screen"][1], r, W, H))
        # The canvas's context: no copy of the frame kept; multisampled only on a graphics chip.
        attrs = cdp.eval("document.getElementById('canvas').getContext('webgl2').getContextAttributes()")
        log("graphics: %s (%s), antialias %s, preserveDrawingBuffer %s" % (
            ps["renderer"], "software" if ps["softwareRenderer"] else "hardware", attrs["antialias"],
            attrs["preserveDrawingBuffer"]))
        if attrs["preserveDrawingBuffer"] or attrs["antialias"] != (not ps["softwareRenderer"]):
            raise Fail("context settings %s for a %s renderer" % (attrs, "software" if ps["softwareRenderer"] else "hardware"))
        # A software renderer would draw every instance as a draw of its own: it gets plain vertices.
        if s["instanced"] != (not ps["softwareRenderer"]):
            raise Fail("instanced draws %s on a %s renderer" % (s["instanced"], "software" if ps["softwareRenderer"] else "hardware"))

        # The race's data arrives while the intro plays.
        second = wait_for("the second stage of the data", lambda: (page_state(cdp) or {}).get("secondStageMs"), 60)
        log("race data in after %.2f s more (%d KB transferred in all)" % ((second - loaded) / 1000,
                                                                           cdp.transferred // 1024))
        summary.append("%d KB with the race data" % (cdp.transferred // 1024))
        cdp.call("Network.emulateNetworkConditions", offline=False, latency=0, downloadThroughput=-1,
                 uploadThroughput=-1)

        # The intro hands over to the menu by itself.
        wait_for("the menu", lambda: (state(cdp) or {}).get("scene") == "TelaPlay", 60)
        time.sleep(1.0)  # the buttons come in
        px, py = shown_button(cdp, scenes)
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
        # The packs carry no word pictures: the menu's and the race's were drawn from the font.
        drawn, drawn_ms, longest = race.get("words") or (0, 0, 0)
        if drawn == 0:
            raise Fail("no word picture drawn from the font by the race (the menu's came from where?)")
        log("word pictures drawn from the font by the race: %d in %.0f ms, the longest %.0f ms" % (
            drawn, drawn_ms, longest))
        # Every word picture drawn here as the generator drew it (made.txt keeps its pixels' hash).
        check = json.loads(cdp.eval("Module.ccall('ot_check_word_pictures', 'string', [], [])"))
        if check["pictures"] < 100 or check["differ"]:
            raise Fail("word pictures drawn in the browser: %d, differing from the generator's: %s" % (
                check["pictures"], check["differ"]))
        log("all %d word pictures drawn in the browser equal the generator's: %.0f ms in all, the longest %.0f ms" % (
            check["pictures"], check["ms"], check["longestMs"]))
        summary.append("%d word pictures as generated" % check["pictures"])
        time.sleep(1.0)
        before = state(cdp)["velo"]

        # Hold the accelerate region, and meanwhile count the browser's CPU per frame.
        cdp.touch("touchStart", [(0, ACCEL)])
        time.sleep(1.0)
        m0, c0, f0 = cdp.call("Performance.getMetrics")["metrics"], cpu_seconds(bcdp), state(cdp)["frame"]
        time.sleep(2.0)
        m1, c1, held = cdp.call("Performance.getMetrics")["metrics"], cpu_seconds(bcdp), state(cdp)
        cdp.touch("touchMove", [(0, (ACCEL[0] + 1, ACCEL[1]))])
        time.sleep(1.0)
        after = state(cdp)
        log("accelerating: speed %.4f -> %.4f -> %.4f" % (before, held["velo"], after["velo"]))
        if not after["velo"] > before:
            raise Fail("holding the accelerate region did not raise the speed (%s -> %s)" %
                       (before, after["velo"]))
        frames = max(1, held["frame"] - f0)
        task = lambda m: next((x["value"] for x in m if x["name"] == "TaskDuration"), 0)
        per = lambda k: 1000 * (c1.get(k, 0) - c0.get(k, 0)) / frames
        log("browser CPU per game frame over %d frames: page main thread %.2f ms, renderer processes %.2f ms, "
            "GPU process %.2f ms (all its threads), all processes %.2f ms; the game's own work %.2f ms" % (
                frames, 1000 * (task(m1) - task(m0)) / frames, per("renderer"), per("GPU"),
                1000 * (sum(c1.values()) - sum(c0.values())) / frames, held["workMs"]))
        shot_data = base64.b64decode(cdp.call("Page.captureScreenshot", format="png")["data"])

        # A crash is felt: the phone vibrates (navigator.vibrate, counted by a stand-in). While
        # the accelerate region is still held: traffic comes only to a car on the road and
        # faster than it, and a car left to itself drifts onto the grass in the bends.
        cdp.eval("window.otVibes = []; navigator.vibrate = (p) => { window.otVibes.push(p); return true; }; true")
        wait_for("a car to crash into", lambda: cdp.eval("Module._ot_test_contact()"), 20, every=0.25)
        cdp.touch("touchEnd", [])
        wait_for("the crash felt", lambda: cdp.eval("window.otVibes.length") > 0, 5)
        vibes = cdp.eval("window.otVibes")
        if not all(isinstance(v, (int, float)) and v > 0 for v in vibes):
            raise Fail("the crash vibrated with %s" % vibes)
        log("crash: navigator.vibrate called %d time(s), %s ms" % (len(vibes), vibes))
        log("frame time %.2f ms (%.1f fps), engine and render %.2f ms, %d draw calls" % (
            after["frameMs"], after["fps"], after["workMs"], after["drawCalls"]))
        check_not_blank(shot_data)
        check_game_rate(cdp)
        if shot:
            os.makedirs(os.path.dirname(os.path.abspath(shot)), exist_ok=True)
            with open(shot, "wb") as f:
                f.write(shot_data)
            log("screenshot in %s (%d KB)" % (shot, len(shot_data) // 1024))

        # A race keeps the screen awake.
        wait_for("the wake lock in the race", lambda: (page_state(cdp) or {}).get("wakeLock") or
                 (page_state(cdp) or {}).get("wakeLockError"), 5)
        ps = page_state(cdp)
        if not ps["wakeLock"]:
            raise Fail("no wake lock in the race: %s" % ps["wakeLockError"])
        log("race: the screen wake lock is held")

        # The touch pause button: top corner, inside the safe area, big enough for a thumb;
        # it opens the pause panel, which lets the wake lock go; resuming takes it again.
        if after["paused"]:
            raise Fail("the race was paused before the pause button was tapped")
        box = cdp.eval("(r => getComputedStyle(document.getElementById('pause')).display === 'none' ? null : "
                       "[r.left, r.top, r.width, r.height])(document.getElementById('pause').getBoundingClientRect())")
        if not box:
            raise Fail("no pause button during a race on a touch screen")
        bx, by, bw, bh = box
        if bw < 48 or bh < 48 or by > 20 or bx + bw < W - 20:
            raise Fail("the pause button is %s, not a 48 px button in the top right corner" % box)
        if by + bh > H - 150:
            raise Fail("the pause button reaches down to the touch arrows")
        fs_before = page_state(cdp)["fullscreenRequests"]
        cdp.tap(bx + bw / 2, by + bh / 2)
        wait_for("the pause panel after the pause button", lambda: (state(cdp) or {}).get("paused"), 5)
        wait_for("the wake lock let go in the pause panel", lambda: not page_state(cdp)["wakeLock"], 5)
        log("pause button %dx%d at (%d, %d): the pause panel opened, the wake lock let go" % (bw, bh, bx, by))
        time.sleep(0.6)  # the panel takes taps after its first 0.3 s
        # Out of fullscreen (a swipe, the back gesture): resuming asks for it again.
        cdp.eval("document.fullscreenElement ? document.exitFullscreen().then(() => true) : true")
        tap_button(cdp, "gui_resume", "resume")
        wait_for("the race to resume", lambda: not (state(cdp) or {}).get("paused", True), 5)
        wait_for("the wake lock after resuming", lambda: page_state(cdp)["wakeLock"], 5)
        fs_after = page_state(cdp)["fullscreenRequests"]
        log("resumed: wake lock held again, fullscreen requested %d time(s) on the way" % (fs_after - fs_before))
        if fs_after <= fs_before:
            raise Fail("resuming play outside fullscreen did not ask for fullscreen")

        # The phone's back gesture pauses the race and stays in the game.
        time.sleep(1.0)
        cdp.eval("history.back(); true")
        wait_for("the race paused by the back gesture", lambda: (state(cdp) or {}).get("paused"), 5)
        time.sleep(0.3)
        where = cdp.eval("location.pathname")
        if not where.endswith("index.html") or (state(cdp) or {}).get("scene") != "PlayCarComum":
            raise Fail("the back gesture left the race (%s, %s)" % (where, (state(cdp) or {}).get("scene")))
        log("back gesture in the race: paused, still on the page (%d back(s) seen)" % page_state(cdp)["backs"])
        time.sleep(0.4)
        tap_button(cdp, "gui_resume", "resume")
        wait_for("the race to resume after the back gesture", lambda: not (state(cdp) or {}).get("paused", True), 5)

        # Hiding the page (another app, the lock screen) opens the pause panel.
        cdp.eval("Object.defineProperty(document, 'hidden', {configurable: true, get: () => true});"
                 "Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => 'hidden'});"
                 "document.dispatchEvent(new Event('visibilitychange')); true")
        wait_for("the pause panel after the page was hidden", lambda: (state(cdp) or {}).get("paused"), 10)
        if s["audio"]:
            wait_for("the sound held while hidden", lambda: cdp.eval(
                "AL.currentCtx.audioCtx.state") == "suspended", 5)
        wait_for("the wake lock let go while hidden", lambda: not page_state(cdp)["wakeLock"], 5)
        log("hidden page: the race paused, the sound held, the wake lock let go")
        cdp.eval("delete document.hidden; delete document.visibilityState; true")

        # Held upright, a phone shows the rotate hint over the game.
        cdp.call("Emulation.setDeviceMetricsOverride", width=H, height=W, deviceScaleFactor=1, mobile=True,
                 screenOrientation={"type": "portraitPrimary", "angle": 0})
        wait_for("the rotate hint in portrait", lambda: cdp.eval(
            "getComputedStyle(document.getElementById('rotate')).display") != "none", 5)
        log("portrait: the rotate hint shows")
        # A tap on it plays upright: the hint goes, the game fills the upright screen.
        cdp.tap(H / 2, W / 2)
        wait_for("the hint gone after a tap", lambda: cdp.eval(
            "getComputedStyle(document.getElementById('rotate')).display") == "none", 5)
        up = wait_for("the game upright", lambda: (lambda s: s if s and s["screen"][1] > s["screen"][0] else None)(
            state(cdp)), 5)
        log("portrait: a tap on the hint plays upright (%dx%d)" % tuple(up["screen"]))

        # Phones held sideways, with and without a notch and a home-indicator strip: every
        # control of the pause panel is 48 CSS pixels on its short side, where it is drawn
        # and where it is hit, and clear of the system's gesture strip at the bottom.
        check_phone_sizes(cdp)
        cdp.call("Emulation.setSafeAreaInsetsOverride", insets={})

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
        cdp.call("Emulation.setSafeAreaInsetsOverride", insets={})

        # A dense phone screen: at most 2 canvas pixels per CSS pixel, lower if frames run late;
        # a software renderer (this machine's) stays at one or under, where it can hold 60 frames.
        software = page_state(cdp)["softwareRenderer"]
        cdp.call("Emulation.setDeviceMetricsOverride", width=W, height=H, deviceScaleFactor=3, mobile=True,
                 screenOrientation={"type": "landscapePrimary", "angle": 90})
        dense = wait_for("the canvas on a dense screen", lambda: (lambda s: s if s and (
            software or s["screen"][0] > W) else None)(state(cdp)), 5)
        time.sleep(4.0)
        later = state(cdp)
        for st in (dense, later):
            if st["pixelRatio"] > (1.0001 if software else 2.0001) or abs(st["screen"][0] - W * st["pixelRatio"]) > 2:
                raise Fail("on a 3x screen the canvas is %s at %.2f pixels per CSS pixel" % (st["screen"], st["pixelRatio"]))
        log("3x screen: canvas %dx%d (%.2f per CSS pixel), after 4 s %dx%d (%.2f) at %.1f fps" % (
            dense["screen"][0], dense["screen"][1], dense["pixelRatio"], later["screen"][0], later["screen"][1],
            later["pixelRatio"], later["fps"]))
        cdp.call("Emulation.setDeviceMetricsOverride", width=W, height=H, deviceScaleFactor=1, mobile=True,
                 screenOrientation={"type": "landscapePrimary", "angle": 90})
        stopped = page_state(cdp)["stopped"]
        if stopped:
            raise Fail("the game stopped: " + stopped)

        # Installable: a manifest with its icons and a service worker that controls the page.
        wait_for("the service worker", lambda: page_state(cdp)["serviceWorker"] == "activated" and cdp.eval(
            "!!navigator.serviceWorker.controller"), 30)
        man = cdp.call("Page.getAppManifest")
        if not man.get("url") or man.get("errors"):
            raise Fail("the web app manifest: %s %s" % (man.get("url"), man.get("errors")))
        errors = cdp.call("Page.getInstallabilityErrors")["installabilityErrors"]
        log("manifest %s and service worker found; Chromium's installability errors: %s" % (
            man["url"].rsplit("/", 1)[-1], [e["errorId"] for e in errors] or "none"))
        if errors:
            raise Fail("Chromium does not find the page installable: %s" % errors)

        # A repeat visit over the same slow 4G comes from the service worker's copy.
        cdp.call("Network.emulateNetworkConditions", offline=False, **net)
        cdp.transferred = 0
        took, loaded = load_to_tap(cdp, origin + "/index.html", "the page on a repeat visit")
        summary.append("repeat visit %.2f s, %d KB" % (took, cdp.transferred // 1024))
        log("repeat visit over slow 4G: tap to start after %.2f s (page's clock %.0f ms), %d KB from the network" % (
            took, loaded, cdp.transferred // 1024))

        # With no network at all the game still opens and plays to its menu.
        cdp.call("Network.emulateNetworkConditions", offline=True, latency=0, downloadThroughput=-1,
                 uploadThroughput=-1)
        took, loaded = load_to_tap(cdp, origin + "/index.html", "the page offline")
        cdp.tap(W / 2, H / 2)
        wait_for("the menu offline", lambda: (state(cdp) or {}).get("scene") == "TelaPlay", 60)
        log("offline: reloaded to tap to start in %.2f s and played to the menu" % took)
        summary.append("offline reload %.2f s" % took)

        # A page cannot quit: the menu shows no EXIT. The back gesture goes back a screen
        # (options to the menu) and never leaves the page.
        time.sleep(1.0)
        shown = [b["name"] for b in (state(cdp) or {}).get("buttons3d", [])]
        if any(n in ("BtExit", "BtSair") for n in shown) or "BtPlay" not in shown:
            raise Fail("the menu in the browser shows %s" % shown)
        ox, oy = shown_button(cdp, scenes, "Buttons/BtOptions")
        cdp.tap(ox, oy)
        wait_for("the options screen", lambda: (state(cdp) or {}).get("scene") == "TelaOptions", 5)
        time.sleep(0.5)
        check_tilt(cdp)
        cdp.eval("history.back(); true")
        wait_for("the menu after the back gesture", lambda: (state(cdp) or {}).get("scene") == "TelaPlay", 5)
        cdp.eval("history.back(); true")
        time.sleep(1.0)
        if (state(cdp) or {}).get("scene") != "TelaPlay" or not cdp.eval("location.pathname").endswith("index.html"):
            raise Fail("the back gesture on the menu left it")
        log("menu: no EXIT (%s); the back gesture went from the options to the menu and stayed there" %
            ", ".join(shown))
        ps = page_state(cdp)
        if ps["stopped"] is not None:
            raise Fail("the game stopped offline: %r" % ps["stopped"])

        # A new build on the server: the next visit still plays the kept one and takes the
        # new one in the background; the visit after that plays the new build.
        cdp.call("Network.emulateNetworkConditions", offline=False, latency=0, downloadThroughput=-1,
                 uploadThroughput=-1)
        new_build(site)
        marker = "!!document.querySelector('meta[name=ot-build]')"
        load_to_tap(cdp, origin + "/index.html", "the page with a new build on the server")
        if cdp.eval(marker):
            raise Fail("the visit that found a new build did not play the kept one")
        wait_for("the new build in the service worker's cache", lambda: cdp.eval(
            "caches.keys().then(k => k.length === 1 && k[0] === 'overtake-%s')" % NEW_BUILD), 30)
        load_to_tap(cdp, origin + "/index.html", "the page on the visit after")
        if not cdp.eval(marker):
            raise Fail("the visit after a new build did not play it")
        log("a new build on the server: kept build on the next visit, new build on the one after")

        # A phone whose network drops while the race data comes: the menu plays on, PLAY
        # waits with a hint, and the race starts once the data gets through.
        cdp.eval("navigator.serviceWorker.getRegistrations().then(rs => Promise.all(rs.map(r => r.unregister())))"
                 ".then(() => caches.keys()).then(ks => Promise.all(ks.map(k => caches.delete(k)))).then(() => true)")
        cdp.call("Network.setCacheDisabled", cacheDisabled=True)
        cdp.call("Network.setBlockedURLs", urls=["*/second.*"])
        load_to_tap(cdp, origin + "/index.html", "the page without the race data")
        cdp.tap(W / 2, H / 2)
        wait_for("the menu without the race data", lambda: (state(cdp) or {}).get("scene") == "TelaPlay", 60)
        time.sleep(1.0)
        px, py = shown_button(cdp, scenes)
        cdp.tap(px, py)
        wait_for("the loading hint", lambda: cdp.eval(
            "getComputedStyle(document.getElementById('waiting')).display") != "none", 5)
        time.sleep(1.0)
        if (state(cdp) or {}).get("scene") != "TelaPlay":
            raise Fail("PLAY left the menu before the race data was there")
        cdp.call("Network.setBlockedURLs", urls=[])
        wait_for("the race once the data got through", lambda: (state(cdp) or {}).get("scene") == "PlayCarComum", 40)
        if cdp.eval("getComputedStyle(document.getElementById('waiting')).display") != "none":
            raise Fail("the loading hint stayed after the race started")
        log("race data blocked: PLAY waited on the menu with a hint, the race started once it came through")
        check_loads_recover(bcdp, dport, origin)
        summary.append("loads recover")
        return "; ".join(summary)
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
        shutil.rmtree(work, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--screenshot")
    ap.add_argument("--scenes", default=os.path.join(os.path.dirname(__file__), "..", "..", "scenes"))
    ap.add_argument("-v", "--verbose", action="store_true", help="print the page's console")
    ap.add_argument("--network-kbps", type=int, default=0, help="the first visit's network speed (default: slow 4G)")
    ap.add_argument("--port", type=int, default=0, help="the page server's port (default: any free one)")
    ap.add_argument("--devtools-port", type=int, default=0, help="Chromium's DevTools port (default: any free one)")
    a = ap.parse_args()
    try:
        summary = run(a.build, a.scenes, a.screenshot, a.verbose, a.network_kbps, a.port, a.devtools_port)
    except Fail as e:
        log("FAIL: %s" % e)
        return 1
    log("passed: " + summary)
    return 0


if __name__ == "__main__":
    sys.exit(main())
