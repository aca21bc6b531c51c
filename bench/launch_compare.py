#!/usr/bin/env python3
"""Launch time, memory and idle CPU of Brightleaf, side by side with the floor and TuxMath.

The floor is bench/launch_floor.cpp, built here: a bare SDL program that opens a window surface and
presents one filled frame, the least any SDL app can do. All run alternately in one virtual X display
(Xvfb), sound off:
  launch -> first frame: Brightleaf's own "first frame presented" log line and the floor's line of
      the same words (both carry the monotonic clock), TuxMath's first mapped top-level window (seen
      as X MapNotify); Brightleaf's window map is shown too;
  resident memory after start: VmRSS 2 s after the first frame (the home screen is still sliding in);
  idle CPU: utime + stime over the next 10 s, in % of one core;
  resident memory at rest: VmRSS at the end of those 10 s (the screen came to rest, the heap trimmed);
  Brightleaf runs twice in each round: on a fresh data folder (the start screen) and on a store whose
      child has 600 brain points and a game played (the home screen);
  resident memory in play (Brightleaf only, once): a stored profile, Radiridir opened and started
      by clicks placed from the automation driver, VmRSS after 8 s of play.
Run as root, every program runs as the user "nobody" (with a home folder of its own), as an app is
run on a family's device: libX11 keeps no compose cache for root.
Prints each run, then medians, min-max and the ratios Brightleaf / floor and Brightleaf / TuxMath.

usage: bench/launch_compare.py [--binary build/release/src/brightleaf] [--runs 7] [--renderer gl]
                               [--idle-seconds 10] [--no-play] [--size 720x1280]
"""
import argparse
import ctypes
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
TUXMATH = shutil.which("tuxmath") or ("/usr/games/tuxmath" if os.path.exists("/usr/games/tuxmath") else None)
W, H = 405, 720


class MapWatcher:
    """Records the monotonic time of every top-level window mapped on the display."""

    class XMapEvent(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                    ("override_redirect", ctypes.c_int)]

    def __init__(self, display):
        self.x = ctypes.CDLL("libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        self.x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        self.x.XFlush.argtypes = [ctypes.c_void_p]
        self.dpy = self.x.XOpenDisplay(display.encode())
        if not self.dpy:
            raise RuntimeError(f"cannot open display {display}")
        root = self.x.XDefaultRootWindow(self.dpy)
        self.x.XSelectInput(self.dpy, root, 1 << 19)  # SubstructureNotifyMask
        self.x.XFlush(self.dpy)
        self.maps = []
        self.lock = threading.Lock()
        threading.Thread(target=self._loop, daemon=True).start()

    def _loop(self):
        buf = ctypes.create_string_buffer(192)  # sizeof(XEvent)
        while True:
            self.x.XNextEvent(self.dpy, buf)
            now = time.monotonic()
            ev = self.XMapEvent.from_buffer_copy(buf.raw[:ctypes.sizeof(self.XMapEvent)])
            if ev.type == 19 and not ev.override_redirect:  # MapNotify of a real window
                with self.lock:
                    self.maps.append(now)

    def first_after(self, t0, timeout):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            with self.lock:
                later = [t for t in self.maps if t >= t0]
            if later:
                return later[0]
            time.sleep(0.002)
        return None


def rss_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")  # utime, stime


def idle_cpu(pid, seconds):
    c0, t0 = cpu_seconds(pid), time.monotonic()
    time.sleep(seconds)
    return 100 * (cpu_seconds(pid) - c0) / (time.monotonic() - t0)


def wait_for_line(path, pattern, proc, timeout):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if os.path.exists(path):
            m = re.search(pattern, open(path, encoding="utf-8", errors="replace").read())
            if m:
                return m
        if proc.poll() is not None:
            return None
        time.sleep(0.002)
    return None


def stop(proc):
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


AS_USER = []  # the command prefix that runs a program as another user


def as_user(tmp):
    """Run as root: the programs run as "nobody", owning the work folder and a home folder in it."""
    if os.geteuid() != 0 or not shutil.which("setpriv"):
        return None
    AS_USER[:] = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]
    home = os.path.join(tmp, "home")
    os.makedirs(home, exist_ok=True)
    give(tmp)
    return home


def give(path):
    if not AS_USER:
        return
    os.chown(path, 65534, 65534)
    for top, dirs, files in os.walk(path):
        for name in dirs + files:
            os.chown(os.path.join(top, name), 65534, 65534)


def run_ours(args, env, watcher, tmp, data=None, after=None, seeded=None):
    log = os.path.join(tmp, f"bl{time.monotonic_ns()}.log")
    if seeded:
        data = tempfile.mkdtemp(dir=tmp)
        shutil.copytree(seeded, data, dirs_exist_ok=True)
    data = data or tempfile.mkdtemp(dir=tmp)
    give(data)
    cmd = AS_USER + [args.binary, "--window", f"{W}x{H}", "--data-dir", data, "--log-file", log, "--renderer", args.renderer]
    t0 = time.monotonic()
    proc = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        m = wait_for_line(log, r"first frame presented .*monotonic clock ([0-9.]+) s", proc, 30)
        if not m:
            raise RuntimeError("Brightleaf presented no frame")
        first = (float(m.group(1)) - t0) * 1000
        mapped = watcher.first_after(t0, 5)
        out = {"first": first, "map": (mapped - t0) * 1000 if mapped else float("nan")}
        time.sleep(2)
        out["rss"] = rss_mb(proc.pid)
        if after:
            out.update(after(proc))
        else:
            out["cpu"] = idle_cpu(proc.pid, args.idle_seconds)
            out["rest"] = rss_mb(proc.pid)
        return out
    finally:
        stop(proc)


def run_tuxmath(args, env, watcher, tmp):
    home = tempfile.mkdtemp(dir=tmp)
    give(home)
    t0 = time.monotonic()
    proc = subprocess.Popen(AS_USER + [TUXMATH, "--windowed", "--nosound", "--homedir", home], env=dict(env, HOME=home),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        mapped = watcher.first_after(t0, 30)
        if mapped is None:
            raise RuntimeError("TuxMath mapped no window")
        out = {"first": (mapped - t0) * 1000, "map": (mapped - t0) * 1000}
        time.sleep(2)
        out["rss"] = rss_mb(proc.pid)
        out["cpu"] = idle_cpu(proc.pid, args.idle_seconds)
        return out
    finally:
        stop(proc)


def build_floor(tmp):
    exe = os.path.join(tmp, "launch_floor")
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "sdl2"], capture_output=True, text=True,
                           check=True).stdout.split()
    subprocess.run([os.environ.get("CXX", "c++"), "-O2", "-std=c++20", os.path.join(HERE, "launch_floor.cpp"),
                    "-o", exe, *flags], check=True)
    return exe


def run_floor(exe, env):
    t0 = time.monotonic()
    proc = subprocess.Popen(AS_USER + [exe, str(W), str(H)], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            text=True)
    try:
        m = re.search(r"monotonic clock ([0-9.]+) s", proc.stdout.readline())
        if not m:
            raise RuntimeError("the floor presented no frame")
        return {"first": (float(m.group(1)) - t0) * 1000}
    finally:
        stop(proc)


def seed_store(binary, tmp):
    """A data folder whose one child has 600 brain points (the games up to that unlocked) and one game
    played, as the app writes it after a play."""
    sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
    from driver import Driver  # noqa: E402

    data = tempfile.mkdtemp(dir=tmp)
    saved = os.dup(2)
    os.dup2(os.open(os.devnull, os.O_WRONLY), 2)
    try:
        with Driver(binary, data, screen=(W, H)) as dr:
            dr.advance(0.3)
    finally:
        os.dup2(saved, 2)
    path = os.path.join(data, "BrightleafProfilesData.json")
    with open(path, encoding="utf-8") as f:
        store = json.load(f)
    xp = 600
    table = [("game8", 8, 0), ("game5", 5, 0), ("game7", 7, 30), ("game4", 4, 120), ("game3", 3, 250),
             ("game6", 6, 450), ("game9", 9, 650), ("game10", 10, 850), ("game11", 11, 1050)]
    games = [{"id": i, "enabled": True, "number": n, "unlocked": cost <= xp, "unlockXP": cost, "plays": 0,
              "bestScore": 0, "difficulty": 0, "medal": ""} for i, n, cost in table]
    games[0].update(plays=1, bestScore=14)
    store["userProfiles"] = [{"id": "user_1", "displayName": "Ada", "avatar": "Avatar06", "grade": 2, "xp": xp,
                              "xpLastUnlock": 450, "score": 14, "games": games}]
    store["activeUserProfileID"] = "user_1"
    with open(path, "w", encoding="utf-8") as f:
        json.dump(store, f)
    return data


def play_plan(binary, tmp):
    """A stored profile and where to click to open and start Radiridir, from a driver run of the same size."""
    sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
    from driver import Driver, find_all  # noqa: E402

    def centre(tree, name):
        node = [n for n in find_all(tree, name) if n.get("visible", True)][0]
        x, y, w, h = node["bounds"]
        return round(x + w / 2), round(y + h / 2)

    data = tempfile.mkdtemp(dir=tmp)
    saved = os.dup(2)  # the driver's debug log is not wanted here
    os.dup2(os.open(os.devnull, os.O_WRONLY), 2)
    try:
        return data, *plan_taps(Driver, find_all, centre, binary, data)
    finally:
        os.dup2(saved, 2)


def plan_taps(Driver, find_all, centre, binary, data):
    with Driver(binary, data, screen=(W, H)) as dr:
        dr.advance(0.5)
        dr.tap("start_btn")
        dr.advance(0.5)
        dr.tap("avatar03_btn")
        dr.advance(0.5)
        dr.tap("name_mc/nameField")
        dr.type("Ada")
        dr.advance(0.4)
        dr.tap("name_mc/play_btn")
        dr.advance(3.5)
        item = centre(dr.tree(), "game_list_item_mc")
        dr.tap(x=item[0], y=item[1])
        dr.advance(1.5)
        play = centre(dr.tree(), "play_btn")
    return item, play


def measure_play(args, env, watcher, tmp):
    data, item, play = play_plan(args.binary, tmp)

    def after(proc):
        def click(x, y):
            subprocess.run(["xdotool", "search", "--sync", "--name", "^Brightleaf$", "mousemove", "--window", "%1",
                            str(x), str(y), "click", "1"], env=env, capture_output=True, timeout=10)
        time.sleep(2.5)  # the home list slides in
        click(*item)
        time.sleep(2.0)
        click(*play)
        time.sleep(8.0)
        return {"play_rss": rss_mb(proc.pid)}

    return run_ours(args, env, watcher, tmp, data=data, after=after)


def summary(values):
    vals = [v for v in values if v == v]
    if not vals:
        return float("nan"), float("nan"), float("nan")
    return statistics.median(vals), min(vals), max(vals)


def main():
    global W, H
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary", default=os.path.join(ROOT, "build", "release", "src", "brightleaf"))
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--renderer", choices=("surface", "gl"), default="surface")
    ap.add_argument("--idle-seconds", type=float, default=10)
    ap.add_argument("--no-play", action="store_true")
    ap.add_argument("--size", default=f"{W}x{H}", help="the window's size, WIDTHxHEIGHT")
    args = ap.parse_args()
    W, H = (int(v) for v in args.size.split("x"))
    if not shutil.which("Xvfb"):
        sys.exit("Xvfb is needed")
    tmp = tempfile.mkdtemp(prefix="bl_launch_")
    rfd, wfd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(wfd), "-screen", "0", f"{max(1024, W + 64)}x{max(768, H + 64)}x24", "-nolisten", "tcp"],
                            pass_fds=(wfd,), stderr=subprocess.DEVNULL)
    os.close(wfd)
    display = ":" + os.read(rfd, 16).decode().strip()
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
    # A desktop session has a session bus address; without one SDL forks a helper to look for a bus,
    # and Brightleaf opens its window on its own thread only with one (none needs to be reachable).
    env.setdefault("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/launch-compare-bus")
    home = as_user(tmp)
    if home:
        env = dict(env, HOME=home)
        env.pop("XDG_CACHE_HOME", None)
    try:
        watcher = MapWatcher(display)
        floor_exe = build_floor(tmp)
        seeded = seed_store(args.binary, tmp)
        ours, seeded_runs, floor, tux = [], [], [], []
        print(f"Brightleaf ({args.binary}, --renderer {args.renderer}), the floor"
              + (f" and TuxMath ({TUXMATH})" if TUXMATH else "; TuxMath is not installed") +
              f", {args.runs} runs each, alternately, {W}x{H}, on Xvfb {display}")
        for i in range(args.runs):
            o = run_ours(args, env, watcher, tmp)
            ours.append(o)
            f = run_floor(floor_exe, env)
            floor.append(f)
            s = run_ours(args, env, watcher, tmp, seeded=seeded)
            seeded_runs.append(s)
            line = (f"run {i + 1}: Brightleaf first frame {o['first']:6.1f} ms (window mapped {o['map']:6.1f} ms), "
                    f"{o['rss']:5.1f} MB (at rest {o['rest']:5.1f}), idle {o['cpu']:.2f} % | floor {f['first']:6.1f} ms | "
                    f"child with 600 points {s['first']:6.1f} ms, {s['rss']:5.1f} MB (at rest {s['rest']:5.1f}), "
                    f"idle {s['cpu']:.2f} %")
            if TUXMATH:
                t = run_tuxmath(args, env, watcher, tmp)
                tux.append(t)
                line += f" | TuxMath window {t['first']:6.1f} ms, {t['rss']:5.1f} MB, idle {t['cpu']:.2f} %"
            print(line, flush=True)
        play = None if args.no_play else measure_play(args, env, watcher, tmp)

        print()
        print(f"{'':44}{'median':>9}{'min':>9}{'max':>9}")
        rows = [("launch -> first frame (ms)", "first"), ("window mapped (ms)", "map"),
                ("resident after start (MB)", "rss"), ("resident at rest (MB)", "rest"),
                ("idle CPU (% of a core)", "cpu")]
        med = {}
        for who, runs in (("Brightleaf", ours), ("Brightleaf, child", seeded_runs), ("floor", floor),
                          ("TuxMath", tux)):
            if not runs:
                continue
            for title, key in rows:
                if key not in runs[0] or (who == "TuxMath" and key == "map"):
                    continue
                m, lo, hi = summary([r[key] for r in runs])
                med[(who, key)] = m
                print(f"{who + ' ' + title:44}{m:9.2f}{lo:9.2f}{hi:9.2f}")
        if play:
            print(f"{'Brightleaf resident in play (MB)':44}{play['play_rss']:9.2f}")
        print()
        pairs = [o["first"] / f["first"] for o, f in zip(ours, floor)]
        m, lo, hi = summary(pairs)
        print(f"ratio Brightleaf / floor, launch -> first frame: {med[('Brightleaf', 'first')] / med[('floor', 'first')]:.2f}"
              f" (run by run: median {m:.2f}, {lo:.2f}-{hi:.2f})")
        if tux:
            for title, key in (("launch -> first frame", "first"), ("resident after start", "rss"),
                               ("idle CPU", "cpu")):
                t = med[("TuxMath", key)]
                ratio = med[("Brightleaf", key)] / t if t else float("nan")
                print(f"ratio Brightleaf / TuxMath, {title}: {ratio:.2f}")
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
