#!/usr/bin/python3
"""The board's API against a real overtake-board process on loopback, on SQLite and on
PostgreSQL (python3 test_board.py sqlite|postgres): runs verified by replay and ranked,
their recordings to watch, bad input refused with a clear message while the board serves
everyone else, slow clients and floods, the admin token, the site's caching rules, and
kill -9 during a burst of submissions."""
import concurrent.futures as cf
import datetime
import gzip
import json
import os
import shutil
import socket
import sqlite3
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from board_fixture import Board, Postgres, Recordings, game, slow_client, store_for_test, today, wait_until  # noqa: E402,E501

STORE = "sqlite"
TOKEN = "a-test-admin-token-0123456789"
HASHED = "overtake.0123456789ab.js"


def make_site(top):
    root = os.path.join(top, "site")
    os.makedirs(root)
    with open(os.path.join(top, "secret.txt"), "w") as f:
        f.write("outside the site")
    body = b"console.log('x');" * 200
    for name, data in ((HASHED, body), (HASHED + ".gz", gzip.compress(body)), (HASHED + ".br", b"br-bytes"),
                       ("index.html", b"<!doctype html>"), (".hidden", b"dot"), ("page.js", b"plain page")):
        with open(os.path.join(root, name), "wb") as f:
            f.write(data)
    os.symlink(os.path.join(top, "secret.txt"), os.path.join(root, "link.txt"))
    # A twin that leads outside: the file it stands beside must go out plain instead.
    os.symlink(os.path.join(top, "secret.txt"), os.path.join(root, "page.js.br"))
    return root


class BoardApi(unittest.TestCase):
    sources = iter("127.0.1.%d" % i for i in range(1, 255))

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="ot-board-")
        store = store_for_test(STORE, cls.tmp)
        if store is None:
            raise unittest.SkipTest("the PostgreSQL binaries are absent (/usr/lib/postgresql/15/bin): "
                                    "the PostgreSQL store is not tested")
        cls.db, cls.cleanup = store
        token = os.path.join(cls.tmp, "token")
        with open(token, "w") as f:
            f.write(TOKEN + "\n")
        os.chmod(token, 0o600)
        cls.site = make_site(cls.tmp)
        cls.board = Board(cls.db, cls.site, token, ["--max-bytes", "1000000", "--request-seconds", "2",
                                                    "--connections-per-client", "8"]).start()
        status, info, _ = cls.board.json("GET", "/api/today")
        cls.today, cls.seed = info["date"], info["seed"]
        rec = Recordings(cls.seed, cls.tmp)
        cls.early = rec.given_up("early", 200)
        cls.later = rec.given_up("later", 500)
        cls.lost = rec.lost("lost")

    @classmethod
    def tearDownClass(cls):
        cls.board.stop()
        cls.cleanup()
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def submit(self, recording, name="Ana", date=None, source=None, **extra):
        body = dict(date=date or self.today, name=name, recording=recording, **extra)
        return self.board.json("POST", "/api/runs", body, source=source or next(self.sources))

    def serving(self):
        status, info, _ = self.board.json("GET", "/api/today")
        return status == 200 and info["date"] == self.today

    def test_today_names_the_date_its_seed_and_the_version_verified(self):
        status, info, r = self.board.json("GET", "/api/today")
        self.assertEqual(status, 200)
        self.assertEqual(info["date"], today().isoformat())
        self.assertEqual(info["scene"], "PlayCarComum")
        version = self.early.split("\n")[1].split()[2]  # "0 version X"
        self.assertEqual(info["version"], version)
        self.assertEqual(info["limits"]["name"], 16)
        self.assertEqual(r.getheader("Content-Type"), "application/json; charset=utf-8")

    def test_runs_are_replayed_ranked_and_watchable(self):
        early, later = self.early + "# ranked\n", self.later + "# ranked\n"
        status, a, _ = self.submit(early, name="  Ana Lú  ")
        self.assertEqual((status, a["status"], a["duplicate"]), (201, "accepted", False), a)
        run_a = a["run"]
        self.assertEqual(run_a["name"], "Ana Lú")  # trimmed
        self.assertEqual(run_a["end"], "given up")
        self.assertEqual(run_a["day"], 1)
        self.assertGreater(run_a["distance"], 0)
        status, b, _ = self.submit(later, name="Bea")
        self.assertEqual(status, 201, b)
        run_b = b["run"]
        self.assertGreater(run_b["distance"], run_a["distance"])  # it drove on longer
        status, c, _ = self.submit(self.lost + "# ranked\n", name="Cid")
        self.assertEqual(status, 201, c)
        self.assertEqual((c["run"]["end"], c["run"]["day"]), ("lost", 1))
        # What the client claims may be sent along; it must be what the replay gives.
        status, again, _ = self.submit(later, name="Bea",
                                       claim={k: run_b[k] for k in ("distance", "day", "cars", "timeMs")})
        self.assertEqual((status, again["duplicate"], again["run"]["id"]), (200, True, run_b["id"]))

        status, board, _ = self.board.json("GET", "/api/board?top=50&run=%d&name=Ana%%20L%%C3%%BA" % run_a["id"])
        self.assertEqual(status, 200)
        top = [r for r in board["top"] if r["id"] in (run_a["id"], run_b["id"], c["run"]["id"])]
        dist = [r["distance"] for r in board["top"]]
        self.assertEqual(dist, sorted(dist, reverse=True))
        self.assertEqual([r["rank"] for r in board["top"]], list(range(1, len(board["top"]) + 1)))
        self.assertEqual(len(top), 3)
        self.assertEqual(board["run"]["id"], run_a["id"])
        self.assertEqual(board["run"]["rank"], next(r["rank"] for r in board["top"] if r["id"] == run_a["id"]))
        self.assertEqual(board["best"]["id"], run_a["id"])
        status, one, _ = self.board.json("GET", "/api/runs/%d" % run_b["id"])
        self.assertEqual((status, one["run"]["distance"]), (200, run_b["distance"]))

        # Watching: the recording comes back byte for byte, and the game replays it.
        r, data = self.board.request("GET", run_b["recording"])
        self.assertEqual((r.status, data.decode()), (200, later))
        r, data = self.board.request("GET", run_b["recording"], headers={"Accept-Encoding": "gzip"})
        self.assertEqual((r.getheader("Content-Encoding"), gzip.decompress(data).decode()), ("gzip", later))
        r, _ = self.board.request("GET", "/api/runs/999999/recording")
        self.assertEqual(r.status, 404)

    def test_bad_input_gets_a_clear_refusal_and_the_board_serves_on(self):
        early = self.early
        lines = early.split("\n")
        cut = early[: early.rindex("\n", 0, len(early) // 2)] + "\n"  # whole lines: the race goes on
        yesterday = (today() - datetime.timedelta(days=1)).isoformat()
        tomorrow = (today() + datetime.timedelta(days=1)).isoformat()
        touches = "".join("5 touch %d began 100 100\n" % i for i in range(10000))
        cases = [
            ("a result claimed that the replay does not give", dict(claim={"distance": 99999}), 422,
             "claim_mismatch"),
            ("a result edited into the recording", dict(recording=early + "20 result distance 99999\n"), 422,
             "not_replayable"),
            ("a recording of another date", dict(date=yesterday), 422, "wrong_date"),
            ("a date not begun", dict(date=tomorrow), 422, "wrong_date"),
            ("another version", dict(recording=early.replace("0 version ", "0 version 9.", 1)), 422,
             "wrong_version"),
            ("a recording cut mid-line", dict(recording=early[:-7]), 422, "truncated"),
            ("a recording that stops before the race ends", dict(recording=cut), 422, "not_ended"),
            ("frame times edited", dict(recording=early.replace(" dt 0.0166666675", " dt 0.5")), 422,
             "bad_frame_time"),
            ("10k touches at once", dict(recording="\n".join(lines[:7]) + "\n" + touches + "\n".join(lines[7:])),
             422, "too_many_touches", "touches down at once"),
            ("a name with markup", dict(name="<b>Ana</b>"), 422, "bad_name"),
            ("a name with a control character", dict(name="An\x07a"), 422, "bad_name"),
            ("a name of 17 characters", dict(name="A" * 17), 422, "bad_name"),
            ("a name of spaces", dict(name="   "), 422, "bad_name"),
            ("a name the font cannot draw", dict(name="Ana\u4e2d"), 422, "bad_name"),
            ("no recording", dict(recording=None), 400, "bad_request"),
        ]
        for what, change, status, code, *words in cases:
            with self.subTest(what):
                body = dict(date=self.today, name="Ana", recording=early)
                body.update(change)
                body = {k: v for k, v in body.items() if v is not None}
                got, answer, _ = self.board.json("POST", "/api/runs", body, source=next(self.sources))
                self.assertEqual((got, answer.get("error")), (status, code), answer)
                self.assertEqual(answer["status"], "refused")
                self.assertTrue(answer["message"])
                for w in words:
                    self.assertIn(w, answer["message"])
                self.assertTrue(self.serving())
        raw = [
            ("a body that is not JSON", b"{\"date\": ", {}, 400),
            ("a body cut short of its length", None, {}, 400),
            ("a huge body", b"x" * 2_000_000, {}, 413),
            ("a gzip bomb", gzip.compress(b" " * 50_000_000), {"Content-Encoding": "gzip"}, 413),
        ]
        for what, data, headers, status in raw:
            with self.subTest(what):
                if data is None:  # says 1000 bytes, sends 10 and stops
                    s = socket.create_connection(("127.0.0.1", self.board.port), timeout=10,
                                                 source_address=(next(self.sources), 0))
                    s.sendall(b"POST /api/runs HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                              b"Content-Length: 1000\r\n\r\n{\"date\": 1")
                    s.shutdown(socket.SHUT_WR)
                    reply = s.recv(65536)
                    s.close()
                    self.assertTrue(reply == b"" or reply.startswith(b"HTTP/1.1 400"), reply[:60])
                else:
                    r, body = self.board.request("POST", "/api/runs", data, dict(headers, **{
                        "Content-Type": "application/json"}), source=next(self.sources))
                    self.assertEqual(r.status, status, body[:200])
                self.assertTrue(self.serving())

    def test_slow_clients_do_not_hold_the_board(self):
        held = []
        try:
            # One address holding many connections: past its share they are refused at once.
            for _ in range(12):
                slow_client(self.board.port, "127.0.0.2", held)
            # Many addresses, one slow connection each.
            for i in range(40):
                slow_client(self.board.port, "127.0.2.%d" % (i + 1), held)
            t = time.monotonic()
            for _ in range(20):
                self.assertTrue(self.serving())
            self.assertLess(time.monotonic() - t, 2.0)
            refused = 0
            for s in held[:12]:
                s.settimeout(0.5)
                try:
                    if s.recv(200).startswith(b"HTTP/1.1 503"):
                        refused += 1
                except socket.timeout:
                    pass
            self.assertEqual(refused, 4)  # 12 from one address, 8 allowed
            # A head dribbled a byte at a time is cut off at the request deadline (2 s).
            s = held[-1]
            end = time.monotonic() + 6
            closed = False
            while time.monotonic() < end and not closed:
                try:
                    s.sendall(b"X")
                    s.settimeout(0.3)
                    closed = s.recv(100) == b""
                except (socket.timeout, BlockingIOError):
                    pass
                except OSError:
                    closed = True
            self.assertTrue(closed)
        finally:
            for s in held:
                s.close()

    def test_a_flood_from_one_client_is_refused_and_others_served(self):
        limited, others = [], []

        def flood(_):
            for _ in range(400):  # until the share runs out, however slow this machine
                r = self.board.request("GET", "/api/today", source="127.0.0.3")[0]
                if r.status == 429:
                    limited.append(r)
                    return

        with cf.ThreadPoolExecutor(8) as ex:
            futures = [ex.submit(flood, i) for i in range(8)]
            others.append(self.serving())  # another client, during the flood
            cf.wait(futures)
        self.assertEqual(len(limited), 8)
        self.assertTrue(int(limited[0].getheader("Retry-After")) >= 1)
        self.assertEqual(others, [True])
        self.assertTrue(self.serving())
        # Submissions have a tighter share per address: six a minute.
        got = [self.board.json("POST", "/api/runs", {"date": self.today, "name": "<", "recording": ""},
                               source="127.0.0.4")[0] for _ in range(8)]
        self.assertEqual(got, [422] * 6 + [429] * 2)
        self.assertEqual(self.submit(self.early, source="127.0.0.5")[0] in (200, 201), True)

    def test_a_replay_over_its_cpu_time_is_refused_while_the_board_serves_on(self):
        costly = Board(self.db, extra=["--rate", "0", "--submits", "0", "--max-bytes", "6000000",
                                       "--verify-cpu", "1"]).start()
        try:
            # An hour held on the pause panel: a race that never ends, and a costly one to replay.
            head = [line for line in self.early.split("\n") if line.startswith(("#", "0 version", "0 seed", "0 scene",
                                                                                 "0 settings", "0 screen"))]
            rec = "\n".join(head + ["0 key Escape down", "2 key Escape up"] +
                            ["%d dt 0.0166666675" % f for f in range(215000)]) + "\n"
            with cf.ThreadPoolExecutor(1) as ex:
                answer = ex.submit(costly.json, "POST", "/api/runs", {"date": self.today, "name": "Cpu",
                                                                     "recording": rec})
                t = time.monotonic()
                while not answer.done() and time.monotonic() - t < 30:
                    self.assertEqual(costly.json("GET", "/api/today")[0], 200)
                    time.sleep(0.05)
                status, got, _ = answer.result()
            self.assertEqual((status, got["error"]), (422, "too_costly"), got)
            self.assertIn("1 s of CPU", got["message"])
        finally:
            costly.stop()

    def test_behind_the_trusted_proxy_each_client_has_its_own_share(self):
        # One request per client address every 10 s: each client's first is served, its next refused.
        proxied = Board(self.db, extra=["--rate", "0.1", "--trusted-proxy", "127.0.0.6"]).start()
        try:
            def statuses(forwarded, n, source="127.0.0.6"):
                return [proxied.request("GET", "/api/today", headers={"X-Forwarded-For": forwarded},
                                        source=source)[0].status for _ in range(n)]

            self.assertEqual(statuses("198.51.100.7, 203.0.113.1", 2), [200, 429])
            self.assertEqual(statuses("198.51.100.7, 203.0.113.2", 1), [200])  # the last address counts
            # An IPv6 client is its /64: one home's addresses share one share.
            self.assertEqual(statuses("2001:db8:1:2::1", 1) + statuses("2001:db8:1:2:ffff::9", 1), [200, 429])
            self.assertEqual(statuses("2001:db8:1:3::1", 1), [200])
            self.assertEqual(statuses("::ffff:203.0.113.1", 1), [429])  # 203.0.113.1, as above
            # Anyone else's header names nobody: all its requests are its own address's.
            got = [statuses("203.0.113.%d" % (50 + i), 1, source="127.0.0.7")[0] for i in range(3)]
            self.assertEqual(got, [200, 429, 429])
        finally:
            proxied.stop()

    def test_only_the_admin_token_removes_a_run(self):
        status, a, _ = self.submit(self.early + "# removed later\n", name="Del")
        self.assertEqual(status, 201, a)
        path = "/api/runs/%d" % a["run"]["id"]
        for headers, want in (({}, 401), ({"Authorization": "Bearer wrong-token-0123456789"}, 401),
                              ({"Authorization": "Bearer " + TOKEN[:-1]}, 401)):
            self.assertEqual(self.board.json("DELETE", path, headers=headers)[0], want)
        self.assertEqual(self.board.json("GET", path)[0], 200)
        status, done, _ = self.board.json("DELETE", path, headers={"Authorization": "Bearer " + TOKEN})
        self.assertEqual((status, done["status"]), (200, "removed"))
        self.assertEqual(self.board.json("GET", path)[0], 404)
        self.assertFalse(any(TOKEN in line for line in self.board.log))

    def test_the_site_with_its_caching_rules_and_nothing_outside_it(self):
        r, data = self.board.request("GET", "/" + HASHED, headers={"Accept-Encoding": "br, gzip"})
        self.assertEqual((r.status, data, r.getheader("Content-Encoding")), (200, b"br-bytes", "br"))
        self.assertIn("immutable", r.getheader("Cache-Control"))
        self.assertEqual(r.getheader("Vary"), "Accept-Encoding")
        r, data = self.board.request("GET", "/" + HASHED, headers={"Accept-Encoding": "gzip"})
        self.assertEqual((r.getheader("Content-Encoding"), gzip.decompress(data)), ("gzip",
                                                                                    b"console.log('x');" * 200))
        self.assertEqual(r.getheader("Content-Type"), "text/javascript; charset=utf-8")
        r, data = self.board.request("GET", "/")
        self.assertEqual((r.status, data, r.getheader("Cache-Control")), (200, b"<!doctype html>", "no-cache"))
        r2, data = self.board.request("GET", "/index.html", headers={"If-None-Match": r.getheader("ETag")})
        self.assertEqual((r2.status, data), (304, b""))
        r, data = self.board.request("GET", "/page.js", headers={"Accept-Encoding": "br"})
        self.assertEqual((r.status, data, r.getheader("Content-Encoding")), (200, b"plain page", None))
        for wanted, status, body in (("bytes=2-4", 206, b"ain"), ("bytes=-4", 206, b"page"), ("bytes=99-", 416, b"")):
            r, data = self.board.request("GET", "/page.js", headers={"Range": wanted})
            self.assertEqual((r.status, data), (status, body), wanted)
        for path in ("/../secret.txt", "/%2e%2e/secret.txt", "/link.txt", "/.hidden", "/missing.js",
                     "/index.html%00.png", "/..%5csecret.txt"):
            s = socket.create_connection(("127.0.0.1", self.board.port), timeout=5)
            s.sendall(("GET %s HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n" % path).encode())
            reply = b""
            while True:
                chunk = s.recv(65536)
                if not chunk:
                    break
                reply += chunk
            s.close()
            self.assertTrue(reply.startswith(b"HTTP/1.1 404") or reply.startswith(b"HTTP/1.1 400"),
                            "%s: %r" % (path, reply[:40]))
            self.assertNotIn(b"outside the site", reply)

    def test_two_boards_share_one_store(self):
        other = Board(self.db, extra=["--rate", "0", "--submits", "0"]).start()
        try:
            # The same recording sent to both at once is kept once; each board shows it.
            rec = self.later + "# shared\n"
            with cf.ThreadPoolExecutor(2) as ex:
                answers = list(ex.map(lambda b: b.json("POST", "/api/runs", {"date": self.today, "name": "Two",
                                                                             "recording": rec},
                                                       source=next(self.sources)),
                                      (self.board, other)))
            self.assertEqual(sorted(a[0] for a in answers), [200, 201], answers)
            self.assertEqual(answers[0][1]["run"]["id"], answers[1][1]["run"]["id"])
            run_id = answers[0][1]["run"]["id"]
            for b in (self.board, other):
                status, got, _ = b.json("GET", "/api/runs/%d" % run_id)
                self.assertEqual((status, got["run"]["name"]), (200, "Two"))
            self.assertEqual(self.board.json("GET", "/api/board?top=0")[1]["count"],
                             other.json("GET", "/api/board?top=0")[1]["count"])
        finally:
            other.stop()

    def test_a_full_queue_of_replays_says_busy(self):
        small = Board(self.db, extra=["--rate", "0", "--submits", "0", "--verifiers", "1", "--queue", "1"]).start()
        try:
            bodies = [{"date": self.today, "name": "Q", "recording": self.lost + "# queue %d\n" % i} for i in range(6)]
            with cf.ThreadPoolExecutor(6) as ex:
                answers = list(ex.map(lambda b: small.json("POST", "/api/runs", b), bodies))
            codes = [a[0] for a in answers]
            self.assertIn(201, codes)
            busy = [a for a in answers if a[0] == 503]
            self.assertTrue(busy, codes)
            self.assertEqual(busy[0][1]["error"], "busy")
            self.assertEqual(busy[0][2].getheader("Retry-After"), "2")
        finally:
            small.stop()

    def test_the_log_has_one_line_a_request_and_no_names(self):
        self.submit(self.early + "# log\n", name="Zelda Secret")
        self.board.json("GET", "/api/board?name=Zelda%20Secret")
        time.sleep(0.2)
        self.assertFalse(any("Zelda" in line for line in self.board.log))
        self.assertTrue(any("GET /api/board 200" in line for line in self.board.log))


class KillDuringSubmissions(unittest.TestCase):
    """kill -9 during a burst of submissions: after a restart every run answered "accepted"
    is on the board, whole, and nothing half-written is."""

    def test_every_accepted_run_survives_kill_9(self):
        tmp = tempfile.mkdtemp(prefix="ot-board-kill-")
        store = store_for_test(STORE, tmp)
        if store is None:
            self.skipTest("the PostgreSQL binaries are absent: the PostgreSQL store is not tested")
        db, cleanup = store
        try:
            board = Board(db, extra=["--submits", "0", "--rate", "0", "--verifiers", "4"]).start()
            seed = board.json("GET", "/api/today")[1]["seed"]
            base = Recordings(seed, tmp).given_up("burst", 120)
            # A comment makes each recording another run with the same replay.
            sent = {i: base + "# run %d\n" % i for i in range(400)}
            accepted, lock = {}, threading.Lock()
            stop = threading.Event()

            def send(i):
                if stop.is_set():
                    return
                try:
                    status, a, _ = board.json("POST", "/api/runs", {"date": today().isoformat(), "name": "K%d" % i,
                                                                    "recording": sent[i]})
                except OSError:
                    return
                if status == 201:
                    with lock:
                        accepted[a["run"]["id"]] = (i, a["run"]["distance"])

            with cf.ThreadPoolExecutor(12) as ex:
                futures = [ex.submit(send, i) for i in sent]
                wait_until(lambda: len(accepted) >= 25, 30)
                board.stop(kill=True)
                stop.set()
                cf.wait(futures)
            self.assertGreaterEqual(len(accepted), 25)
            board = Board(db, extra=["--rate", "0"]).start()
            try:
                status, top, _ = board.json("GET", "/api/board?top=100")
                listed = {r["id"]: r for r in top["top"]}
                for run_id, (i, distance) in accepted.items():
                    r, data = board.request("GET", "/api/runs/%d/recording" % run_id)
                    self.assertEqual((r.status, data.decode()), (200, sent[i]), run_id)
                    self.assertEqual(board.json("GET", "/api/runs/%d" % run_id)[1]["run"]["distance"], distance)
                self.assertLessEqual(len(accepted), top["count"])
                # Runs kept but not yet answered when the board died are whole as well.
                for run_id in listed:
                    r, data = board.request("GET", "/api/runs/%d/recording" % run_id)
                    self.assertIn(data.decode(), sent.values())
            finally:
                board.stop()
            if db.startswith("sqlite:"):
                con = sqlite3.connect(db[len("sqlite:"):])
                self.assertEqual(con.execute("PRAGMA integrity_check").fetchone()[0], "ok")
                con.close()
        finally:
            cleanup()
            shutil.rmtree(tmp, ignore_errors=True)


class PostgresGoneAndBack(unittest.TestCase):
    """A PostgreSQL that stops: the board answers that its store is unreachable (never
    "accepted"), serves on, and uses the database again once it is back."""

    def test_the_board_outlives_its_database(self):
        if STORE != "postgres":
            self.skipTest("a PostgreSQL store's case")
        if not Postgres.available():
            self.skipTest("the PostgreSQL binaries are absent: the PostgreSQL store is not tested")
        tmp = tempfile.mkdtemp(prefix="ot-board-pgback-")
        pg = Postgres().start()
        board = Board(pg.url(), extra=["--rate", "0", "--submits", "0"]).start()
        try:
            seed = board.json("GET", "/api/today")[1]["seed"]
            run = Recordings(seed, tmp).given_up("back", 100)
            body = {"date": today().isoformat(), "name": "Pg", "recording": run}
            self.assertEqual(board.json("POST", "/api/runs", body)[0], 201)
            pg.stop_server()
            status, answer, r = board.json("POST", "/api/runs", dict(body, recording=run + "# 2\n"))
            self.assertEqual((status, answer["error"]), (503, "store_unavailable"))
            self.assertTrue(r.getheader("Retry-After"))
            self.assertEqual(board.json("GET", "/api/board")[0], 503)
            self.assertEqual(board.json("GET", "/api/today")[0], 200)  # needs no store
            pg.start_server()
            status, top, _ = board.json("GET", "/api/board")
            self.assertEqual((status, top["count"]), (200, 1))
            self.assertEqual(board.json("POST", "/api/runs", dict(body, recording=run + "# 2\n"))[0], 201)
        finally:
            board.stop()
            pg.stop()
            shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1] in ("sqlite", "postgres"):
        STORE = sys.argv.pop(1)
    unittest.main()
