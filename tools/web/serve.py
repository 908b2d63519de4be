#!/usr/bin/python3
"""A small static server for the web build's site, as a real host would serve it:

    serve.py SITE_DIR [--port 8080] [--bind 127.0.0.1]

- HTTP/1.1 with keep-alive, one thread per connection, at most MAX_THREADS at once (the
  rest wait in a listen backlog of BACKLOG), and a connection silent for TIMEOUT seconds
  is closed;
- a single byte range (206), an unsatisfiable one refused (416), several served whole;
- picks the precompressed copy (.br, then .gz) that the browser accepts, with
  Content-Encoding and Vary: Accept-Encoding;
- the right types (application/wasm for streaming compilation, the manifest's own type);
- content-hashed files may be kept a year unchanged; index.html, sw.js and everything
  else must be checked each time (no-cache, with an ETag so the check costs a 304);
- serves only regular files under SITE_DIR, the precompressed twins checked as the plain
  file is (no listings, no dot files, no way out through .. or links), GET and HEAD only,
  and binds to 127.0.0.1 unless told otherwise.
"""
import argparse
import email.utils
import hashlib
import http.server
import os
import re
import stat
import sys
import threading
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".webmanifest": "application/manifest+json",
    ".json": "application/json",
    ".png": "image/png",
    ".txt": "text/plain; charset=utf-8",
    ".pack": "application/octet-stream",
    ".data": "application/octet-stream",
    ".ico": "image/x-icon",
    ".css": "text/css; charset=utf-8",
}
HASHED = re.compile(r"\.[0-9a-f]{12}\.[a-z]+$")
ENCODINGS = ((".br", "br"), (".gz", "gzip"))
TIMEOUT = 20  # seconds a connection may stay silent
MAX_THREADS = 64
BACKLOG = 128
RANGE = re.compile(r"^bytes=(\d*)-(\d*)$")


def byte_range(header, size):
    """(start, end) of a single range within size, "whole" for none or several, or None
    when it cannot be satisfied."""
    if not header or "," in header:
        return "whole"
    m = RANGE.match(header.strip())
    if not m or (not m.group(1) and not m.group(2)):
        return "whole"  # not a byte range we read: the whole file, as if none were asked
    if not m.group(1):  # the last N bytes
        n = int(m.group(2))
        return (max(0, size - n), size - 1) if n > 0 and size > 0 else None
    start = int(m.group(1))
    end = min(int(m.group(2)), size - 1) if m.group(2) else size - 1
    if start >= size or end < start:
        return None
    return start, end


def accepted(header):
    """The content codings a client accepts (q > 0), from its Accept-Encoding."""
    out = set()
    for part in (header or "").split(","):
        bits = [b.strip() for b in part.split(";")]
        if not bits[0]:
            continue
        q = 1.0
        for b in bits[1:]:
            if b.startswith("q="):
                try:
                    q = float(b[2:])
                except ValueError:
                    q = 0
        if q > 0:
            out.add(bits[0].lower())
    return out


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    timeout = TIMEOUT  # on the socket: a slow or silent client lets go of its thread
    def version_string(self):
        return "overtake-serve"

    root = "."
    quiet = False

    def log_message(self, fmt, *args):
        if not self.quiet:
            sys.stderr.write("%s %s\n" % (self.address_string(), fmt % args))

    def do_GET(self):
        self.respond(body=True)

    def do_HEAD(self):
        self.respond(body=False)

    def refuse(self, code, text):
        data = (text + "\n").encode()
        self.send_response(code)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(data)

    def inside(self, full):
        """The real path of full when it is a regular file under the root, else None."""
        real = os.path.realpath(full)
        if os.path.commonpath([real, self.root]) != self.root or not os.path.isfile(real):
            return None
        return real

    def find(self):
        """The file under the root that the request names, or None."""
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        if "\0" in path or "\\" in path:
            return None
        parts = [p for p in path.split("/") if p]
        if any(p.startswith(".") for p in parts):
            return None  # dot files, and every .. with them
        full = os.path.join(self.root, *parts) if parts else self.root
        if os.path.isdir(full):
            full = os.path.join(full, "index.html")
        return self.inside(full)

    def open_checked(self, path):
        """The file opened, with its status, when it is still a regular file under the root."""
        try:
            fd = os.open(path, os.O_RDONLY | getattr(os, "O_NOFOLLOW", 0) | getattr(os, "O_NONBLOCK", 0))
        except OSError:
            return None, None
        st = os.fstat(fd)
        if not stat.S_ISREG(st.st_mode):
            os.close(fd)
            return None, None
        return os.fdopen(fd, "rb"), st

    def respond(self, body):
        path = self.find()
        if not path:
            self.refuse(404, "not found")
            return
        name = os.path.basename(path)
        ext = os.path.splitext(name)[1]
        send, coding = path, None
        codings = accepted(self.headers.get("Accept-Encoding"))
        for suffix, token in ENCODINGS:
            # A twin is checked as the plain file is: a link out of the root is no twin.
            twin = self.inside(path + suffix) if token in codings else None
            if twin:
                send, coding = twin, token
                break
        f, st = self.open_checked(send)
        if not f:
            self.refuse(404, "not found")
            return
        with f:
            self.send_file(f, st, name, ext, coding, body)

    def send_file(self, f, st, name, ext, coding, body):
        etag = '"%s"' % hashlib.sha1(("%s:%s:%d:%d" % (name, coding, st.st_size, st.st_mtime_ns)).encode()).hexdigest()[:20]
        if HASHED.search(name):
            cache = "public, max-age=31536000, immutable"
        else:
            cache = "no-cache"
        if self.headers.get("If-None-Match") == etag:
            self.send_response(304)
            self.send_header("ETag", etag)
            self.send_header("Cache-Control", cache)
            self.send_header("Vary", "Accept-Encoding")
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        size = st.st_size
        wanted = self.headers.get("Range")
        if wanted and self.headers.get("If-Range") not in (None, etag):
            wanted = None  # the file changed since the client's part: all of it
        span = byte_range(wanted, size)
        if span is None:
            self.send_response(416)
            self.send_header("Content-Range", "bytes */%d" % size)
            self.send_header("Content-Length", "0")
            self.send_header("Cache-Control", "no-store")
            self.end_headers()
            return
        start, end = (0, size - 1) if span == "whole" else span
        self.send_response(200 if span == "whole" else 206)
        self.send_header("Content-Type", TYPES.get(ext, "application/octet-stream"))
        self.send_header("Content-Length", str(end - start + 1))
        if span != "whole":
            self.send_header("Content-Range", "bytes %d-%d/%d" % (start, end, size))
        self.send_header("Accept-Ranges", "bytes")
        if coding:
            self.send_header("Content-Encoding", coding)
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Cache-Control", cache)
        self.send_header("ETag", etag)
        self.send_header("Last-Modified", email.utils.formatdate(st.st_mtime, usegmt=True))
        self.send_header("X-Content-Type-Options", "nosniff")
        if name == "sw.js":
            self.send_header("Service-Worker-Allowed", "/")
        self.end_headers()
        if not body:
            return
        f.seek(start)
        left = end - start + 1
        while left > 0:
            chunk = f.read(min(65536, left))
            if not chunk:
                break
            self.wfile.write(chunk)
            left -= len(chunk)


class Server(http.server.ThreadingHTTPServer):
    """One thread per connection, at most MAX_THREADS: beyond them the accepting waits and
    new connections queue in the backlog instead of taking a thread (and a file) each."""
    daemon_threads = True
    request_queue_size = BACKLOG
    max_threads = MAX_THREADS

    def __init__(self, *args, **kwargs):
        self.slots = threading.BoundedSemaphore(self.max_threads)
        super().__init__(*args, **kwargs)

    def process_request(self, request, client_address):
        self.slots.acquire()
        try:
            super().process_request(request, client_address)
        except BaseException:
            self.slots.release()
            raise

    def process_request_thread(self, request, client_address):
        try:
            super().process_request_thread(request, client_address)
        finally:
            self.slots.release()


def make_server(root, bind="127.0.0.1", port=8080, quiet=False, timeout=TIMEOUT, max_threads=MAX_THREADS):
    handler = type("SiteHandler", (Handler,), {"root": os.path.realpath(root), "quiet": quiet, "timeout": timeout})
    server = type("SiteServer", (Server,), {"max_threads": max_threads})
    return server((bind, port), handler)


def main():
    ap = argparse.ArgumentParser(description="Serve the web build's site.")
    ap.add_argument("root")
    ap.add_argument("--port", type=int, default=8080)
    ap.add_argument("--bind", default="127.0.0.1",
                    help="address to listen on (0.0.0.0 lets other machines in: a phone on the LAN)")
    ap.add_argument("--quiet", action="store_true")
    a = ap.parse_args()
    if not os.path.isfile(os.path.join(a.root, "index.html")):
        print("serve: no index.html in %s (make web builds it)" % a.root, file=sys.stderr)
        return 1
    try:
        srv = make_server(a.root, a.bind, a.port, a.quiet)
    except OSError as e:
        print("serve: cannot listen on %s:%d: %s" % (a.bind, a.port, e.strerror), file=sys.stderr)
        return 1
    print("serving %s on http://%s:%d/" % (a.root, a.bind, a.port), flush=True)
    try:
        srv.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
