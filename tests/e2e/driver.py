"""A small client for the app's automation driver: start the binary in drive mode,
send JSON commands one per line and read one JSON answer per command."""
import json
import subprocess


class DriverError(RuntimeError):
    pass


class Driver:
    def __init__(self, binary, data_dir, *, screen=None, seed=None, dpi=None, app_version=None, epoch_ms=None,
                 extra_args=(), env=None, stderr=None):
        args = [binary, "--drive", "--data-dir", str(data_dir)]
        if screen:
            args += ["--window", f"{screen[0]}x{screen[1]}"]
        if seed is not None:
            args += ["--seed", str(seed)]
        if dpi is not None:
            args += ["--dpi", str(dpi)]
        if app_version is not None:
            args += ["--app-version", str(app_version)]
        if epoch_ms is not None:
            args += ["--epoch-ms", str(epoch_ms)]
        args += list(extra_args)
        self.proc = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, env=env,
                                     stderr=stderr)

    def send(self, cmd, **fields):
        """Sends one command and returns its answer; raises DriverError when the answer is not ok."""
        answer = self.raw(dict(fields, cmd=cmd))
        if not answer.get("ok"):
            raise DriverError(f"{cmd} {fields}: {answer.get('error', answer)}")
        return answer

    def raw(self, command):
        """Sends one command record and returns the answer as it came (ok or not)."""
        if self.proc.poll() is not None:
            raise DriverError(f"the app has exited with code {self.proc.returncode}")
        self.proc.stdin.write(json.dumps(command) + "\n")
        self.proc.stdin.flush()
        line = self.proc.stdout.readline()
        if not line:
            raise DriverError(f"no answer to {command}")
        return json.loads(line)

    # Shorthands for the common commands.
    def tap(self, path=None, x=None, y=None, touch=False):
        fields = {"path": path} if path is not None else {"x": x, "y": y}
        if touch:
            fields["input"] = "touch"
        return self.send("tap", **fields)

    def type(self, text):
        return self.send("type", text=text)

    def advance(self, seconds):
        return self.send("advance", seconds=seconds)

    def screen(self):
        return self.send("screen")

    def tree(self):
        return self.send("tree")["tree"]

    def events(self):
        return self.send("events")["events"]

    def sounds(self):
        return self.send("sounds")["sounds"]

    def screenshot(self, path):
        return self.send("screenshot", path=str(path))

    def close(self):
        if self.proc.poll() is None:
            try:
                self.raw({"cmd": "quit"})
            except DriverError:
                pass
            self.proc.stdin.close()
            self.proc.wait(timeout=30)
        return self.proc.returncode

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def walk(node, path=()):
    """Yields (path of names, node) for every node of a tree answer."""
    here = path + (node.get("name", ""),)
    yield here, node
    for kid in node.get("children", []):
        yield from walk(kid, here)


def find_all(tree, name):
    return [n for _, n in walk(tree) if n.get("name") == name]


def texts_under(node):
    return [n["text"] for _, n in walk(node) if "text" in n]
