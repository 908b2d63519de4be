#!/usr/bin/env python3
"""The day's race in the browser, served by the board itself: the web build, from
overtake-board on loopback, plays a short daily race with the autopilot on an emulated touch
phone, gives it up from the pause panel, sees its rank on the board screen, and watches the
top run, which any tap leaves. Before the race the player's name is typed as on a phone: a
tap on the name field focuses the page's own text box (which brings the keyboard), the
text goes into the game's field, Enter keeps it, and the run goes under it.

  tests/web/daily_test.py SITE --board BIN --data DIR [--shots DIR] [--board-port N --devtools-port N]
"""
import argparse
import base64
import json
import math
import os
import shutil
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "board"))
import browser_test as bt  # noqa: E402
from board_fixture import Board  # noqa: E402
import board_fixture  # noqa: E402

W, H = bt.W, bt.H


def log(msg):
    print("test-web daily: " + msg, flush=True)


def menu_button(cdp, name):
    """Where the menu's 3D button `name` is drawn (CSS pixels from the top left), as the
    game reports it."""
    s = bt.state(cdp) or {}
    for b in s.get("buttons3d", []):
        if b["name"] == name:
            x, y, w, h = b["rect"]
            ratio = s.get("pixelRatio", 1) or 1
            return ((x + w / 2) / ratio, (y + h / 2) / ratio)
    raise bt.Fail("no %s on the menu (3D buttons: %s)" % (name, [b["name"] for b in s.get("buttons3d", [])]))


def shot(cdp, folder, name):
    if not folder:
        return
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(base64.b64decode(cdp.call("Page.captureScreenshot", format="png")["data"]))


# Typed on the phone's keyboard: longer than a name may be, with letters beyond ASCII.
TYPED = "Zé Piloto da Silva"
NAME = TYPED[:16]


def name_field(cdp):
    """The text field of the last GUI pass, or None."""
    for c in (bt.state(cdp) or {}).get("controls", []):
        if c["kind"] == "textfield":
            return c
    return None


def kept_name(cdp):
    return cdp.eval("(JSON.parse(localStorage.getItem('overtake/settings.json') || '{}') || {}).name || null")


def type_name(cdp, shots):
    """A tap on the board's name field, the name typed into the page's box, Enter."""
    field = bt.wait_for("the name field", lambda: name_field(cdp), 10)
    start = field["value"]
    bt.tap_canvas_rect(cdp, field["rect"])
    focused = "document.activeElement && document.activeElement.id === 'namebox'"
    bt.wait_for("the page's text box focused by the tap", lambda: cdp.eval(focused), 5)
    box = cdp.eval("(b => [b.value, b.maxLength])(document.getElementById('namebox'))")
    if box != [start, 16]:
        raise bt.Fail("the text box starts as %s, not with the field's name %r and its 16 characters" % (box, start))
    cdp.eval("document.getElementById('namebox').select(); true")  # a fresh name replaces the old
    cdp.call("Input.insertText", text=TYPED)
    try:
        bt.wait_for("the typed name in the game's field", lambda: (name_field(cdp) or {}).get("value") == NAME, 5)
    except bt.Fail:
        log("box %s, field %s, console %s" % (cdp.eval("document.getElementById('namebox').value"), name_field(cdp),
                                              cdp.console[-5:]))
        raise
    time.sleep(0.2)
    shot(cdp, shots, "daily-name.png")
    for kind in ("keyDown", "keyUp"):
        cdp.call("Input.dispatchKeyEvent", type=kind, key="Enter", code="Enter", windowsVirtualKeyCode=13,
                 nativeVirtualKeyCode=13)
    bt.wait_for("the text box left after Enter", lambda: not cdp.eval(focused), 5)
    bt.wait_for("the name kept in the settings", lambda: kept_name(cdp) == NAME, 5)
    if (name_field(cdp) or {}).get("value") != NAME:
        raise bt.Fail("the field shows %s after Enter, not %r" % (name_field(cdp), NAME))
    log("typed %r on the phone's keyboard: the field and the settings hold %r" % (TYPED, NAME))
    # Tapped again, the box starts from the name; Escape gives up what is typed then.
    bt.tap_canvas_rect(cdp, name_field(cdp)["rect"])
    bt.wait_for("the text box focused again", lambda: cdp.eval(focused), 5)
    if cdp.eval("document.getElementById('namebox').value") != NAME:
        raise bt.Fail("the text box does not start from the kept name %r" % NAME)
    cdp.eval("document.getElementById('namebox').select(); true")
    cdp.call("Input.insertText", text="X")
    bt.wait_for("the field following the box", lambda: (name_field(cdp) or {}).get("value") == "X", 5)
    # The browser keeps a real Escape for leaving fullscreen: the box's own handler is given one.
    cdp.eval("document.getElementById('namebox').dispatchEvent(new KeyboardEvent('keydown', "
             "{key: 'Escape', bubbles: true, cancelable: true})); true")
    bt.wait_for("the name given back after Escape", lambda: not cdp.eval(focused) and (
        name_field(cdp) or {}).get("value") == NAME and kept_name(cdp) == NAME, 5)


def run(site, scenes, shots, board_port=0, devtools_port=0):
    tmp = tempfile.mkdtemp(prefix="ot-daily-web-")
    board = Board("sqlite:" + os.path.join(tmp, "board.db"), site=site, port=board_port).start()
    origin = "http://127.0.0.1:%d" % board.port
    profile = os.path.join(tmp, "chromium")
    browser = None
    try:
        browser, dport = bt.start_browser(profile, devtools_port)
        cdp = bt.Cdp(dport)
        cdp.call("Runtime.enable")
        cdp.call("Page.enable")
        cdp.call("Emulation.setDeviceMetricsOverride", width=W, height=H, deviceScaleFactor=1, mobile=True,
                 screenOrientation={"type": "landscapePrimary", "angle": 90})
        cdp.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        cdp.call("Emulation.setFocusEmulationEnabled", enabled=True)
        bt.load_to_tap(cdp, origin + "/index.html?autopilot", "the page served by the board")
        cdp.tap(W / 2, H / 2)
        bt.wait_for("the menu", lambda: (bt.state(cdp) or {}).get("scene") == "TelaPlay", 90)
        bt.wait_for("the race data", lambda: (bt.page_state(cdp) or {}).get("secondStageMs"), 60)
        time.sleep(1.0)
        shot(cdp, shots, "daily-menu.png")
        dx, dy = menu_button(cdp, "BtDaily")
        log("menu: tapping DAILY RACE at (%.0f, %.0f)" % (dx, dy))
        for _ in range(5):
            cdp.tap(dx, dy)
            try:
                bt.wait_for("the board screen", lambda: (bt.state(cdp) or {}).get("scene") == "TelaBoard", 5)
                break
            except bt.Fail:
                pass
        else:
            raise bt.Fail("DAILY RACE did not open the board (scene %s)" % (bt.state(cdp) or {}).get("scene"))
        time.sleep(0.6)  # past the screen's first moments, which take no taps
        type_name(cdp, shots)
        bt.tap_button(cdp, "RACE TODAY'S ROAD", "race")
        bt.wait_for("the day's race", lambda: (lambda s: s and s["scene"] == "PlayCarComum")(bt.state(cdp)), 20)
        time.sleep(4.0)  # the autopilot drives
        raced = bt.state(cdp)
        log("racing at speed %.3f" % raced["velo"])
        if not raced["velo"] > 0.1:
            raise bt.Fail("the autopilot did not drive the day's race (speed %s)" % raced["velo"])
        pause_hidden = "document.getElementById('pause').classList.contains('hidden')"
        if cdp.eval(pause_hidden):
            raise bt.Fail("a touch player's race shows no pause button")
        # Given up from the pause panel.
        cdp.eval("Module._ot_pause(); true")
        bt.wait_for("the pause panel", lambda: (bt.state(cdp) or {}).get("paused"), 5)
        time.sleep(0.5)
        bt.tap_button(cdp, "gui_mainmenu", "main menu")
        bt.wait_for("the board screen after the race", lambda: (bt.state(cdp) or {}).get("scene") == "TelaBoard", 10)
        s = bt.wait_for("the run's rank", lambda: (lambda s: s if s and s.get("dailyRank", 0) > 0 else None)(
            bt.state(cdp)), 30)
        log("the board ranks the run #%d" % s["dailyRank"])
        status, top, _ = board.json("GET", "/api/board")
        if status != 200 or top["count"] != 1 or top["top"][0]["end"] != "given up":
            raise bt.Fail("the board does not hold the run: %s %s" % (status, top))
        if top["top"][0]["name"] != NAME:
            raise bt.Fail("the run went under %r, not the typed %r" % (top["top"][0]["name"], NAME))
        bt.wait_for("the WATCH button", lambda: any(b["picture"] == "WATCH" for b in (bt.state(cdp) or {})
                                                   .get("buttons", [])), 10)
        time.sleep(0.4)
        shot(cdp, shots, "daily-board.png")
        bt.tap_button(cdp, "WATCH", "watch")
        try:
            bt.wait_for("the run shown", lambda: (bt.state(cdp) or {}).get("watching"), 20)
        except bt.Fail:
            log("page console: %s" % cdp.console[-10:])
            log("state: %s" % bt.state(cdp))
            log("board log: %s" % board.log[-6:])
            raise
        time.sleep(1.5)
        w = bt.state(cdp)
        if w["scene"] != "PlayCarComum" or not w["velo"]:
            raise bt.Fail("the shown run is not a race under way: %s" % w)
        log("watching the top run at speed %.3f" % w["velo"])
        if not cdp.eval(pause_hidden):
            raise bt.Fail("the shown run shows the page's pause button")
        shot(cdp, shots, "daily-replay.png")
        cdp.tap(W / 2, H / 3)
        bt.wait_for("the board after a tap", lambda: (lambda s: s and not s["watching"] and s["scene"] == "TelaBoard")(
            bt.state(cdp)), 10)
        log("a tap left the shown run for the board")
        console = [c for c in cdp.console if "exception" in c]
        if console:
            raise bt.Fail("the page threw: %s" % console[:3])
    finally:
        if browser:
            browser.kill()
            browser.wait()
        board.stop()
        shutil.rmtree(tmp, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("site")
    ap.add_argument("--board", required=True, help="the overtake-board binary")
    ap.add_argument("--data", required=True, help="the game's data folder (scenes, assets) for its replays")
    ap.add_argument("--scenes", default=os.path.join(HERE, "..", "..", "scenes"))
    ap.add_argument("--shots", help="keep screenshots of the menu, the board and the shown run here")
    ap.add_argument("--board-port", type=int, default=0, help="the board's port (default: any free one)")
    ap.add_argument("--devtools-port", type=int, default=0, help="Chromium's DevTools port (default: any free one)")
    a = ap.parse_args()
    board_fixture.BOARD, board_fixture.DATA = a.board, a.data
    try:
        run(a.site, a.scenes, a.shots, a.board_port, a.devtools_port)
    except bt.Fail as e:
        log("FAILED: %s" % e)
        print("0 passed, 1 failed")
        return 1
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
