#!/usr/bin/python3
"""The site server (tools/web/serve.py): the precompressed copy the client accepts, types
and caching by file, conditional requests, keep-alive, and nothing outside its folder."""
import gzip
import http.client
import os
import shutil
import socket
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "web"))
import serve  # noqa: E402

HASHED = "overtake.0123456789ab.wasm"


class ServeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.top = tempfile.mkdtemp(prefix="ot-serve-")
        cls.root = os.path.join(cls.top, "site")
        os.makedirs(os.path.join(cls.root, "icons"))
        with open(os.path.join(cls.top, "secret.txt"), "w") as f:
            f.write("outside the site")
        body = b"\0asm" + b"x" * 4000
        for name, data in ((HASHED, body), (HASHED + ".gz", gzip.compress(body)), (HASHED + ".br", b"br-bytes"),
                           ("index.html", b"<!doctype html>"), (".hidden", b"dot"),
                           ("icons/a.0123456789ab.png", b"\x89PNG")):
            with open(os.path.join(cls.root, name), "wb") as f:
                f.write(data)
        os.symlink(os.path.join(cls.top, "secret.txt"), os.path.join(cls.root, "link.txt"))
        # Twins that lead out of the site: a link, and a folder where a file should be.
        with open(os.path.join(cls.root, "app.js"), "wb") as f:
            f.write(b"plain app")
        os.symlink(os.path.join(cls.top, "secret.txt"), os.path.join(cls.root, "app.js.br"))
        os.makedirs(os.path.join(cls.root, "app.js.gz"))
        cls.server = serve.make_server(cls.root, "127.0.0.1", 0, quiet=True)
        cls.port = cls.server.server_address[1]
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()
        cls.server.server_close()
        shutil.rmtree(cls.top)

    def get(self, path, conn=None, **headers):
        c = conn or http.client.HTTPConnection("127.0.0.1", self.port, timeout=5)
        c.request("GET", path, headers=headers)
        r = c.getresponse()
        return r, r.read()

    def test_the_copy_the_client_accepts_with_its_encoding(self):
        cases = [("br, gzip", "br", b"br-bytes"), ("gzip, deflate", "gzip", None), ("gzip;q=0, br;q=0", None, None),
                 ("", None, None), ("identity", None, None)]
        for accept, coding, want in cases:
            r, data = self.get("/" + HASHED, **{"Accept-Encoding": accept})
            self.assertEqual(r.status, 200)
            self.assertEqual(r.getheader("Content-Encoding"), coding, accept)
            self.assertEqual(r.getheader("Vary"), "Accept-Encoding")
            self.assertEqual(int(r.getheader("Content-Length")), len(data))
            if coding == "gzip":
                data = gzip.decompress(data)
            if want is None:
                want = b"\0asm" + b"x" * 4000
            self.assertEqual(data, want, accept)

    def test_types_and_caching_by_name(self):
        r, _ = self.get("/" + HASHED)
        self.assertEqual(r.getheader("Content-Type"), "application/wasm")
        self.assertIn("immutable", r.getheader("Cache-Control"))
        self.assertIn("max-age=31536000", r.getheader("Cache-Control"))
        for path in ("/", "/index.html"):
            r, data = self.get(path)
            self.assertEqual((r.status, data), (200, b"<!doctype html>"))
            self.assertEqual(r.getheader("Content-Type"), "text/html; charset=utf-8")
            self.assertEqual(r.getheader("Cache-Control"), "no-cache")
        r, _ = self.get("/icons/a.0123456789ab.png")
        self.assertEqual(r.getheader("Content-Type"), "image/png")

    def test_a_revalidation_costs_a_304_and_connections_stay_open(self):
        c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=5)
        r, _ = self.get("/index.html", conn=c)
        self.assertEqual(r.version, 11)
        etag = r.getheader("ETag")
        r, data = self.get("/index.html", conn=c, **{"If-None-Match": etag})
        self.assertEqual((r.status, data), (304, b""))
        r, _ = self.get("/" + HASHED, conn=c)  # the same connection, a third time
        self.assertEqual(r.status, 200)

    def test_nothing_outside_the_folder_and_no_dot_files(self):
        for path in ("/../secret.txt", "/%2e%2e/secret.txt", "/icons/../../secret.txt", "/link.txt", "/.hidden",
                     "/missing.js", "/icons", "/index.html%00.png", "/..%5csecret.txt"):
            c = socket.create_connection(("127.0.0.1", self.port), timeout=5)
            c.sendall(("GET %s HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n" % path).encode())
            reply = b""
            while True:
                chunk = c.recv(65536)
                if not chunk:
                    break
                reply += chunk
            c.close()
            self.assertTrue(reply.startswith(b"HTTP/1.1 404"), "%s: %r" % (path, reply[:40]))
            self.assertNotIn(b"outside the site", reply)

    def test_a_twin_is_checked_as_its_plain_file_is(self):
        r, data = self.get("/app.js", **{"Accept-Encoding": "br, gzip"})
        self.assertEqual((r.status, data, r.getheader("Content-Encoding")), (200, b"plain app", None))

    def test_a_single_range_is_served_and_an_impossible_one_refused(self):
        body = b"\0asm" + b"x" * 4000
        cases = [("bytes=0-3", 206, body[:4], "bytes 0-3/4004"), ("bytes=4000-", 206, body[4000:], "bytes 4000-4003/4004"),
                 ("bytes=-2", 206, body[-2:], "bytes 4002-4003/4004"), ("bytes=10-99999", 206, body[10:], "bytes 10-4003/4004"),
                 ("bytes=5000-", 416, b"", "bytes */4004"), ("bytes=0-1,5-6", 200, body, None), ("lines=1-2", 200, body, None)]
        for header, status, want, content_range in cases:
            r, data = self.get("/" + HASHED, Range=header)
            self.assertEqual((r.status, data, r.getheader("Content-Range")), (status, want, content_range), header)
        r, data = self.get("/" + HASHED, Range="bytes=0-3", **{"If-Range": '"stale"'})
        self.assertEqual((r.status, data), (200, body))

    def test_silent_clients_are_let_go_and_threads_stay_bounded(self):
        srv = serve.make_server(self.root, port=0, quiet=True, timeout=0.3, max_threads=4)
        threading.Thread(target=srv.serve_forever, daemon=True).start()
        port = srv.server_address[1]
        try:
            before = threading.active_count()
            idle = [socket.create_connection(("127.0.0.1", port), timeout=5) for _ in range(12)]
            peak = threading.active_count()
            for _ in range(20):  # while the server takes them in
                time.sleep(0.01)
                peak = max(peak, threading.active_count())
            self.assertLessEqual(peak - before, 4)
            # Each silent one is closed by the server, and a real request is answered after them.
            for c in idle:
                self.assertEqual(c.recv(100), b"")
                c.close()
            c = http.client.HTTPConnection("127.0.0.1", port, timeout=5)
            c.request("GET", "/index.html")
            self.assertEqual(c.getresponse().status, 200)
        finally:
            srv.shutdown()
            srv.server_close()

    def test_only_this_machine_by_default(self):
        srv = serve.make_server(self.root, port=0, quiet=True)
        try:
            self.assertEqual(srv.server_address[0], "127.0.0.1")
        finally:
            srv.server_close()


if __name__ == "__main__":
    unittest.main()
