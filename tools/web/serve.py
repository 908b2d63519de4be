#!/usr/bin/python3
"""A small static server for the web build's site, as a real host would serve it:

    serve.py SITE_DIR [--port 8080] [--bind 127.0.0.1]

- HTTP/1.1 with keep-alive, one thread per connection;
- picks the precompressed copy (.br, then .gz) that the browser accepts, with
  Content-Encoding and Vary: Accept-Encoding;
- the right types (application/wasm for streaming compilation, the manifest's own type);
- content-hashed files may be kept a year unchanged; index.html, sw.js and everything
  else must be checked each time (no-cache, with an ETag so the check costs a 304);
- serves only files under SITE_DIR (no listings, no dot files, no way out through .. or
  links), GET and HEAD only, and binds to 127.0.0.1 unless told otherwise.
"""
import argparse
import email.utils
import hashlib
import http.server
import os
import re
import sys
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
        real = os.path.realpath(full)
        if os.path.commonpath([real, self.root]) != self.root or not os.path.isfile(real):
            return None
        return real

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
            if token in codings and os.path.isfile(path + suffix):
                send, coding = path + suffix, token
                break
        st = os.stat(send)
        etag = '"%s"' % hashlib.sha1(("%s:%d:%d" % (send, st.st_size, st.st_mtime_ns)).encode()).hexdigest()[:20]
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
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(ext, "application/octet-stream"))
        self.send_header("Content-Length", str(st.st_size))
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
        with open(send, "rb") as f:
            while True:
                chunk = f.read(65536)
                if not chunk:
                    break
                self.wfile.write(chunk)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


def make_server(root, bind="127.0.0.1", port=8080, quiet=False):
    handler = type("SiteHandler", (Handler,), {"root": os.path.realpath(root), "quiet": quiet})
    return Server((bind, port), handler)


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
