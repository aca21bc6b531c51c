#!/usr/bin/env python3
"""The promotion server for the main-menu banner tests, on 127.0.0.1 and a free port.

Addresses are /<picture>/<link>/<the banner's fixed path>, so each test picks how the
picture and the link answer by the base address it gives the app. /count answers how
many banner requests were served. Prints "PORT <n>" once listening; exits when its
stdin closes or after two minutes at most.
"""
import os
import sys
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "support"))
import local_http  # noqa: E402
FIXTURES = os.path.join(HERE, "..", "..", "fixtures", "images")
PICTURE_PATH = "/images/campaigns/ZRQ/ZRQ_Mobile_App_banner.jpeg"
LINK_PATH = "/images/campaigns/ZRQ/link.html"

LINKS = {
    "plain": b"www.example.org/summer\n",
    "https": b"https://promo.example.org/summer?from=app",
    "javascript": b"javascript:alert('http')",
    "file": b"file:///etc/passwd?http",
    "data": b"data:text/html,<script>alert('http')</script>",
    "userinfo": b"http://user:secret@example.org/",
    "userinfo-trick": b"http://www.example.org@evil.example.com/",
    "control": b"http://example.org/\x07bell",
}


def read(path):
    with open(path, "rb") as f:
        return f.read()


PICTURES = {
    "ok": lambda: read(os.path.join(HERE, "test_menu_banner.png")),
    "notimage": lambda: b"<html><body>Not a picture</body></html>",
    "corrupt": lambda: read(os.path.join(FIXTURES, "corrupt.png")),
}

count_lock = threading.Lock()
served = [0]


class Handler(local_http.Handler):
    def do_GET(self):
        try:
            if self.path == "/count":
                with count_lock:
                    self.send_body(str(served[0]).encode(), content_type="text/plain")
                return
            parts = self.path.split("/", 3)  # "", picture, link, rest
            if len(parts) < 4:
                self.send_body(b"not found", status=404)
                return
            picture, link, rest = parts[1], parts[2], "/" + parts[3]
            with count_lock:
                served[0] += 1
            if rest == PICTURE_PATH and picture == "big":
                self.send_body(b"\xff\xd8\xff" + b"\0" * (3 * 1024 * 1024), content_type="image/jpeg")
            elif rest == PICTURE_PATH and picture == "loop":
                self.redirect(self.path)
            elif rest == PICTURE_PATH and picture == "tofile":
                self.redirect("file:///etc/passwd")
            elif rest == PICTURE_PATH and picture in PICTURES:
                self.send_body(PICTURES[picture](), content_type="image/jpeg")
            elif rest == LINK_PATH and link in LINKS:
                self.send_body(LINKS[link], content_type="text/plain")
            else:
                self.send_body(b"not found", status=404, content_type="text/plain")
        except (BrokenPipeError, ConnectionResetError):
            pass


def main():
    local_http.serve(Handler, 120)


if __name__ == "__main__":
    main()
