"""Plays the app through its automation driver: one JSON command a line in, one answer a line out."""
import json
import os
import subprocess
import sys
import tempfile


class Driver:
    def __init__(self, binary, data_dir=None, args=()):
        self.data_dir = data_dir or tempfile.mkdtemp(prefix="bl_e2e_")
        env = dict(os.environ)
        self.proc = subprocess.Popen(
            [binary, "--drive", "--data-dir", self.data_dir, *args],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
            text=True, env=env)

    def send(self, cmd, **fields):
        request = {"cmd": cmd, **fields}
        self.proc.stdin.write(json.dumps(request) + "\n")
        self.proc.stdin.flush()
        line = self.proc.stdout.readline()
        if not line:
            raise RuntimeError(f"driver closed while answering {request}")
        return json.loads(line)

    def ok(self, cmd, **fields):
        answer = self.send(cmd, **fields)
        if not answer.get("ok"):
            raise AssertionError(f"{cmd} {fields} failed: {answer}")
        return answer

    def screen(self):
        return self.ok("screen")

    def find(self, name, tree=None):
        """Every object in the display tree with this name, depth first."""
        tree = tree or self.ok("tree")["tree"]
        found = []

        def walk(node):
            if node.get("name") == name:
                found.append(node)
            for child in node.get("children", []):
                walk(child)

        walk(tree)
        return found

    def texts(self, tree=None):
        """All texts of text fields on screen (visible ones), depth first."""
        tree = tree or self.ok("tree")["tree"]
        out = []

        def walk(node, visible):
            visible = visible and node.get("visible", True)
            if visible and "text" in node:
                out.append(node["text"])
            for child in node.get("children", []):
                walk(child, visible)

        walk(tree, True)
        return out

    def close(self):
        try:
            self.send("quit")
        except Exception:
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
        return self.proc.returncode


def check(condition, message):
    if not condition:
        print("FAIL:", message, file=sys.stderr)
        sys.exit(1)
