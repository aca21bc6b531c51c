#!/usr/bin/env python3
"""Serves the built page (build/web) over HTTP with the right types for WebAssembly, sending the
brotli or gzip file made at build time when the browser takes it.

    web/serve.py DIR [--host 127.0.0.1] [--port 8000]

Prints the address to open, and with a --host other than the loopback one the addresses a
tablet on the same network opens. Used by scripts/web serve, the browser tests and the bench.
"""
import argparse
import http.server
import os
import socket
import subprocess
import sys

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".ogg": "audio/ogg",
    ".png": "image/png",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
    ".txt": "text/plain; charset=utf-8",
}
# Already compressed: sent as they are.
PLAIN = {".ogg", ".png"}


class Handler(http.server.BaseHTTPRequestHandler):
    root = "."
    quiet = False

    def log_message(self, fmt, *args):
        if not self.quiet:
            sys.stderr.write("%s %s\n" % (self.address_string(), fmt % args))

    def do_HEAD(self):
        self.serve(body=False)

    def do_GET(self):
        self.serve(body=True)

    def serve(self, body):
        path = self.path.split("?", 1)[0].split("#", 1)[0]
        if path in ("", "/"):
            path = "/brightleaf.html"
        rel = os.path.normpath(path.lstrip("/"))
        if rel.startswith("..") or os.path.isabs(rel):
            self.send_error(404)
            return
        full = os.path.join(self.root, rel)
        if not os.path.isfile(full):
            self.send_error(404)
            return
        ext = os.path.splitext(full)[1]
        accepted = self.headers.get("Accept-Encoding", "")
        encoding = None
        send = full
        if ext not in PLAIN:
            for name, suffix in (("br", ".br"), ("gzip", ".gz")):
                if name in accepted and os.path.isfile(full + suffix):
                    encoding, send = name, full + suffix
                    break
        try:
            with open(send, "rb") as f:
                data = f.read()
        except OSError:
            self.send_error(404)
            return
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(ext, "application/octet-stream"))
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Cache-Control", "no-cache")
        self.end_headers()
        if body:
            self.wfile.write(data)


def lan_addresses():
    try:
        out = subprocess.run(["hostname", "-I"], capture_output=True, text=True, check=False).stdout
        found = [a for a in out.split() if ":" not in a and not a.startswith("127.")]
    except OSError:
        found = []
    return found


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("dir")
    ap.add_argument("--host", default="127.0.0.1", help="address to listen on (0.0.0.0: the whole network)")
    ap.add_argument("--port", type=int, default=8000, help="port (0: any free one)")
    ap.add_argument("--quiet", action="store_true", help="no line per request")
    a = ap.parse_args()
    if not os.path.isfile(os.path.join(a.dir, "brightleaf.html")):
        sys.exit("serve: no page in %s; build it first with scripts/web" % a.dir)
    Handler.root = a.dir
    Handler.quiet = a.quiet
    server = http.server.ThreadingHTTPServer((a.host, a.port), Handler)
    port = server.server_address[1]
    print("Serving %s on http://%s:%d/ (Ctrl-C stops)" % (a.dir, a.host, port), flush=True)
    if a.host in ("127.0.0.1", "localhost", "::1"):
        print("Open http://127.0.0.1:%d/brightleaf.html in a browser on this machine." % port)
        print("For a tablet on the same network: scripts/web serve --host 0.0.0.0", flush=True)
    else:
        addrs = lan_addresses() if a.host in ("0.0.0.0", "") else [a.host]
        for addr in addrs or [socket.gethostname()]:
            print("On a tablet on the same network, open http://%s:%d/brightleaf.html" % (addr, port))
        print("(Storage and Web Locks need a secure page: the browser treats only localhost as one "
              "over plain http; see docs/web.md.)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
