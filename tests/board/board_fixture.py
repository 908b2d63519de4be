"""What the board's tests share: recordings made by the game itself, a board process on
loopback, and a PostgreSQL server of the test's own in a temporary folder.

The paths come from the environment (CTest sets them): OT_BOARD (overtake-board), OT_GAME
(overtake), OT_DATA (the game's data folder)."""
import datetime
import http.client
import json
import os
import re
import shutil
import socket
import subprocess
import tempfile
import threading
import time

BOARD = os.environ.get("OT_BOARD", "build/overtake-board")
GAME = os.environ.get("OT_GAME", "build/overtake")
DATA = os.environ.get("OT_DATA", "build/data")
PG_BIN = "/usr/lib/postgresql/15/bin"
# PostgreSQL's port only names its socket in the test's own folder (no TCP), so tests
# running at once never meet.
PG_PORT = 18880


def today():
    return datetime.datetime.now(datetime.timezone.utc).date()


def game(args, **kw):
    return subprocess.run([GAME, "--headless", "--data", DATA] + args, capture_output=True, text=True, check=True, **kw)


class Recordings:
    """Runs of today's daily race, recorded by the game from scripted input."""

    def __init__(self, seed, folder):
        self.seed, self.folder = seed, folder

    def record(self, name, script, frames):
        inp = os.path.join(self.folder, name + ".in")
        out = os.path.join(self.folder, name + ".rec")
        with open(inp, "w") as f:
            f.write(script)
        game(["--scene", "PlayCarComum", "--seed", str(self.seed), "--input", inp, "--frames", str(frames),
              "--record", out])
        with open(out) as f:
            return f.read()

    def given_up(self, name, pause_at):
        """Accelerates, pauses at frame pause_at and leaves for the menu from the pause panel
        (a click on its main-menu button, found where the panel draws it)."""
        script = "0 key W down\n%d key Escape down\n%d key Escape up\n" % (pause_at, pause_at + 2)
        inp = os.path.join(self.folder, name + ".probe")
        with open(inp, "w") as f:
            f.write(script)
        dump = game(["--scene", "PlayCarComum", "--seed", str(self.seed), "--input", inp,
                     "--frames", str(pause_at + 30), "--dump", "last"]).stdout
        state = json.loads(dump)
        button = next(g for g in state["gui"] if g["kind"] == "button" and g["picture"].startswith("gui_mainmenu"))
        x, y, w, h = button["rect"]
        px, py = x + w / 2, state["screen"][1] - (y + h / 2)  # input is from the bottom left
        f = pause_at + 30
        script += "%d pointer %g %g\n%d pointer %g %g down\n%d pointer %g %g up\n" % (f, px, py, f + 1, px, py, f + 3,
                                                                                      px, py)
        return self.record(name, script, f + 20)

    def lost(self, name):
        """Holds the accelerator into the traffic until day 1 runs out with its quota unmet."""
        return self.record(name, "0 key W down\n", 15000)


class Board:
    """An overtake-board process on a loopback port of its own."""

    def __init__(self, db, site=None, token_file=None, extra=(), port=0):
        self.db, self.site, self.token_file, self.extra = db, site, token_file, list(extra)
        self.listen_port = port  # 0: any free one
        self.proc, self.port, self.log = None, None, []

    def start(self):
        cmd = [BOARD, "--listen", "127.0.0.1:%d" % self.listen_port, "--db", self.db, "--data", DATA]
        # A replay's CPU limit with room for a sanitized build on a loaded machine, unless the
        # test sets its own.
        if "--verify-cpu" not in self.extra:
            cmd += ["--verify-cpu", "120"]
        cmd += self.extra
        if self.site:
            cmd += ["--site", self.site]
        if self.token_file:
            cmd += ["--admin-token-file", self.token_file]
        self.proc = subprocess.Popen(cmd, stderr=subprocess.PIPE, text=True)
        ready = threading.Event()

        def read():
            for line in self.proc.stderr:
                self.log.append(line.rstrip("\n"))
                m = re.search(r"listening on 127\.0\.0\.1:(\d+)", line)
                if m:
                    self.port = int(m.group(1))
                    ready.set()
            ready.set()

        threading.Thread(target=read, daemon=True).start()
        if not ready.wait(20) or not self.port:
            raise RuntimeError("the board did not start: %s" % "\n".join(self.log[-5:]))
        return self

    def stop(self, kill=False):
        if self.proc and self.proc.poll() is None:
            if kill:
                self.proc.kill()
            else:
                self.proc.terminate()
            self.proc.wait(10)

    def request(self, method, path, body=None, headers=None, source="127.0.0.1", timeout=30):
        c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout, source_address=(source, 0))
        try:
            c.request(method, path, body=body, headers=headers or {})
            r = c.getresponse()
            data = r.read()
            return r, data
        finally:
            c.close()

    def json(self, method, path, body=None, headers=None, source="127.0.0.1"):
        h = dict(headers or {})
        if body is not None and not isinstance(body, (bytes, str)):
            body = json.dumps(body)
            h["Content-Type"] = "application/json"
        r, data = self.request(method, path, body, h, source)
        try:
            return r.status, json.loads(data), r
        except ValueError:
            return r.status, data, r


class Postgres:
    """A PostgreSQL server of the test's own: a temporary folder, a Unix socket only."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="ot-board-pg-")
        self.port = PG_PORT
        self.as_root = os.geteuid() == 0

    @staticmethod
    def available():
        return os.path.exists(os.path.join(PG_BIN, "initdb")) and os.path.exists(os.path.join(PG_BIN, "pg_ctl"))

    def run(self, *args):
        cmd = list(args)
        if self.as_root:
            cmd = ["runuser", "-u", "postgres", "--"] + cmd
        subprocess.run(cmd, check=True, capture_output=True, text=True)

    def start(self):
        if self.as_root:
            shutil.chown(self.dir, "postgres", "postgres")
        self.run(os.path.join(PG_BIN, "initdb"), "-D", os.path.join(self.dir, "data"), "-A", "trust", "-U", "ovt",
                 "--no-sync")
        return self.start_server()

    def start_server(self):
        self.run(os.path.join(PG_BIN, "pg_ctl"), "-D", os.path.join(self.dir, "data"), "-w", "-o",
                 "-p %d -k %s -c listen_addresses=''" % (self.port, self.dir), "-l", os.path.join(self.dir, "log"),
                 "start")
        return self

    def stop_server(self):
        self.run(os.path.join(PG_BIN, "pg_ctl"), "-D", os.path.join(self.dir, "data"), "-m", "fast", "-w", "stop")

    def url(self):
        return "host=%s port=%d user=ovt dbname=postgres" % (self.dir, self.port)

    def stop(self):
        try:
            self.run(os.path.join(PG_BIN, "pg_ctl"), "-D", os.path.join(self.dir, "data"), "-m", "immediate", "stop")
        finally:
            shutil.rmtree(self.dir, ignore_errors=True)


def store_for_test(kind, folder):
    """(db url, cleanup) for 'sqlite' or 'postgres'; None when PostgreSQL is not installed."""
    if kind == "sqlite":
        return "sqlite:" + os.path.join(folder, "runs.db"), lambda: None
    if not Postgres.available():
        return None
    pg = Postgres().start()
    return pg.url(), pg.stop


def slow_client(port, source, hold):
    """Opens a connection and sends half a request head, a byte at a time."""
    s = socket.create_connection(("127.0.0.1", port), timeout=10, source_address=(source, 0))
    s.sendall(b"GET /api/today HTTP/1.1\r\n")
    hold.append(s)
    return s


def wait_until(cond, seconds=10):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if cond():
            return True
        time.sleep(0.02)
    return False
