#!/usr/bin/env python3
"""Pictures of the day's race, made by the game itself against a board of its own on
loopback: the menu with its DAILY RACE button, the board screen with a ranked run, and that
run shown under the REPLAY mark, in English and Portuguese, on a dense phone and a desktop.

  tools/daily/screenshots.py BUILD OUT_DIR
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "board"))
import board_fixture  # noqa: E402

SHAPES = [("phone", "2400x1080", 405), ("desktop", "1280x720", 96)]


def game(build, profile, url, args):
    cmd = [os.path.join(build, "overtake"), "--headless", "--data", os.path.join(build, "data"), "--profile", profile,
           "--board", url] + args
    out = subprocess.run(cmd, capture_output=True, text=True, timeout=300)
    if out.returncode != 0:
        raise SystemExit("the game failed: " + out.stderr[-1500:])
    return [json.loads(l) for l in out.stdout.splitlines() if l.strip()]


def click(frame, rect, screen_h):
    x, y, w, h = rect
    return "%d pointer %g %g down\n%d pointer %g %g up\n" % (frame, x + w / 2, screen_h - (y + h / 2), frame + 1,
                                                            x + w / 2, screen_h - (y + h / 2))


def button(state, words):
    return next(g for g in state["gui"] if g["kind"] == "button" and g["picture"] == words)["rect"]


def main():
    build, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    board_fixture.BOARD = os.path.join(build, "overtake-board")
    board_fixture.DATA = os.path.join(build, "data")
    tmp = tempfile.mkdtemp(prefix="ot-daily-shots-")
    board = board_fixture.Board("sqlite:" + os.path.join(tmp, "board.db")).start()
    url = "http://127.0.0.1:%d" % board.port
    try:
        for lang, name, race_words, watch_words in (("en", "Ana", "RACE TODAY'S ROAD", "WATCH"),
                                                    ("pt", "Beatriz", "CORRER A PISTA DO DIA", "VER")):
            for shape, screen, dpi in SHAPES:
                profile = os.path.join(tmp, lang + shape)
                os.makedirs(profile, mode=0o700)
                with open(os.path.join(profile, "settings.json"), "w") as f:
                    json.dump({"format": 1, "name": name, "language": lang}, f)
                common = ["--screen", screen, "--dpi", str(dpi)]
                tag = "%s-%s" % (lang, shape)
                game(build, profile, url, common + ["--scene", "TelaPlay", "--frames", "90",
                                                    "--screenshot", "89:%s/daily-menu-%s.png" % (out, tag)])
                first = game(build, profile, url, common + ["--scene", "TelaBoard", "--frames", "40", "--dump", "39"])[0]
                inp = os.path.join(profile, "race.txt")
                with open(inp, "w") as f:
                    f.write(click(30, button(first, race_words), first["screen"][1]) + "60 key W down\n400 key W up\n")
                game(build, profile, url, common + ["--scene", "TelaBoard", "--frames", "15000", "--input", inp])
                shown = game(build, profile, url, common + ["--scene", "TelaBoard", "--frames", "40", "--dump", "39",
                                                            "--screenshot", "39:%s/daily-board-%s.png" % (out, tag)])[0]
                with open(inp, "w") as f:
                    f.write(click(39, button(shown, watch_words), shown["screen"][1]))
                game(build, profile, url, common + ["--scene", "TelaBoard", "--frames", "400", "--input", inp,
                                                    "--screenshot", "399:%s/daily-replay-%s.png" % (out, tag)])
                print("daily pictures: %s" % tag)
    finally:
        board.stop()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
