"""The game as the board's client: a day's race played headless with --board is sent,
verified by replay and ranked under the player's name; the board screen then shows it, and
its WATCH button shows the run again in the race under the REPLAY mark."""
import json
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from board_fixture import Board, GAME, DATA, today  # noqa: E402

import subprocess  # noqa: E402


def play(profile, board_url, script, frames, dump=None):
    inp = os.path.join(profile, "input.txt")
    with open(inp, "w") as f:
        f.write(script)
    args = [GAME, "--headless", "--data", DATA, "--profile", profile, "--board", board_url, "--scene", "TelaBoard",
            "--input", inp, "--frames", str(frames)]
    if dump:
        args += ["--dump", dump]
    out = subprocess.run(args, capture_output=True, text=True, timeout=120)
    if out.returncode != 0:
        raise AssertionError("the game failed: " + out.stderr[-2000:])
    return [json.loads(line) for line in out.stdout.splitlines() if line.strip()]


def click(frame, rect, screen_h):
    x, y, w, h = rect
    px, py = x + w / 2, screen_h - (y + h / 2)  # input is from the bottom left
    return "%d pointer %g %g down\n%d pointer %g %g up\n" % (frame, px, py, frame + 1, px, py)


def button(state, words):
    return next(g for g in state["gui"] if g["kind"] == "button" and g["picture"] == words)["rect"]


class GameClient(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="ot-client-")
        self.board = Board("sqlite:" + os.path.join(self.tmp, "board.db")).start()
        self.url = "http://127.0.0.1:%d" % self.board.port
        self.profile = os.path.join(self.tmp, "profile")
        os.makedirs(self.profile, mode=0o700)
        with open(os.path.join(self.profile, "settings.json"), "w") as f:
            json.dump({"format": 1, "name": "  Tester <i>"}, f)

    def tearDown(self):
        self.board.stop()
        shutil.rmtree(self.tmp, ignore_errors=True)

    def test_a_days_race_is_verified_ranked_and_watched(self):
        # Where the board screen draws its race button.
        first = play(self.profile, self.url, "", 40, dump="39")[0]
        race = button(first, "RACE TODAY'S ROAD")
        # The race: a little throttle starts the day's clock, and the day runs out.
        script = click(30, race, first["screen"][1]) + "60 key W down\n120 key W up\n"
        play(self.profile, self.url, script, 15000)
        status, board, _ = self.board.json("GET", "/api/board?date=%s&name=Tester%%20i" % today())
        self.assertEqual(status, 200)
        self.assertEqual(board["count"], 1, board)
        run = board["top"][0]
        self.assertEqual(run["name"], "Tester i", "the name as typed, trimmed, without what a page reads as markup")
        self.assertEqual(run["end"], "lost")
        self.assertGreater(run["distance"], 0)
        self.assertEqual(board["best"]["id"], run["id"])
        with open(os.path.join(self.profile, "daily-run.json")) as f:
            self.assertNotIn("recording", json.load(f), "a run the board has is no longer kept waiting")

        # The board screen lists it; WATCH shows it in the race, under the REPLAY mark.
        shown = play(self.profile, self.url, "", 40, dump="39")[0]
        words = [g["picture"] for g in shown["gui"]]
        self.assertTrue(any("Tester i" in w for w in words), words)
        watch = button(shown, "WATCH")
        frames = play(self.profile, self.url, click(39, watch, shown["screen"][1]), 400, dump="every:50")
        scenes = {f["frame"]: f["scene"] for f in frames}
        self.assertEqual(scenes[350], "PlayCarComum", scenes)
        sign = next(o for o in frames[-1]["objects"] if o["path"].endswith("ReplaySign"))
        self.assertTrue(sign["renderer"]["enabled"], sign)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
