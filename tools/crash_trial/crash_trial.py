#!/usr/bin/env python3
"""Crash-consistency trial: kills the running app at every step of its saves and at
random moments while a bot makes a profile and plays Radiridir, then opens the data
folder again and checks that

  - the store loads every time (no damaged file, no start from empty),
  - no result that was shown is lost (every result screen seen counts as a play),
  - no stray files remain (no temporary files once the next copy has started).

Usage: tools/crash_trial/crash_trial.py [--binary build/release/src/brightleaf]
       [--random N] [--games N] [--jobs N]
It prints one line per failing trial and a summary; exit status 1 if any failed."""
import argparse
import concurrent.futures
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
from driver import Driver, DriverError, find_all, walk  # noqa: E402

STORE = "BrightleafProfilesData.json"
EPOCH_MS = 1767225600000


def build_shim(out_dir):
    src = os.path.join(os.path.dirname(os.path.abspath(__file__)), "killshim.c")
    lib = os.path.join(out_dir, "killshim.so")
    subprocess.run(["gcc", "-shared", "-fPIC", "-O2", "-o", lib, src, "-ldl"], check=True)
    return lib


def shown(tree):
    out = []

    def go(node, ok):
        ok = ok and node.get("visible", True) and node.get("alpha", 1) > 0.05
        if ok:
            out.append(node)
        for kid in node.get("children", []):
            go(kid, ok)

    go(tree, True)
    return out


def shown_named(tree, name):
    return [n for n in shown(tree) if n.get("name") == name]


def tap_node(dr, node):
    x, y, w, h = node["bounds"]
    dr.tap(x=x + w / 2, y=y + h / 2, touch=True)


def defenders(tree):
    out = []
    for layer in find_all(tree, "defenderContainer"):
        for d in layer.get("children", []):
            label = [n for _, n in walk(d) if n.get("name") == "answerLabel"]
            figure = [n for _, n in walk(d) if n.get("name") == "frames"]
            if label and figure and label[0].get("alpha", 0) > 0.9 and label[0].get("text"):
                out.append(figure[0])
    return out


class Progress:
    """What the bot saw the app confirm; read after the kill."""

    def __init__(self):
        self.profile_shown = False
        self.results_shown = 0


def bot(dr, games, progress):
    """A profile, then `games` plays of Radiridir, each ended by three misses (taps on any defender)."""
    dr.advance(0.2)
    dr.tap("start_btn")
    dr.advance(0.2)
    dr.tap("avatar03_btn")
    dr.advance(0.2)
    dr.tap("name_mc/nameField")
    dr.type("Ada")
    dr.advance(0.4)
    dr.tap("name_mc/play_btn")
    dr.advance(3.5)
    if dr.screen()["type"] != "Home Screen":
        return
    progress.profile_shown = True
    tap_node(dr, find_all(dr.tree(), "game_list_item_mc")[0])
    dr.advance(1.0)
    dr.tap("play_btn")
    dr.advance(0.2)
    for _ in range(games):
        for _ in range(400):
            tree = dr.tree()
            if shown_named(tree, "continue_btn"):
                break
            ds = defenders(tree)
            if ds:
                tap_node(dr, random.choice(ds))  # most often wrong; a right one just takes longer
                dr.advance(0.6)
            else:
                dr.advance(0.2)
        if not shown_named(dr.tree(), "continue_btn"):
            return
        progress.results_shown += 1
        dr.tap("continue_btn", touch=True)
        for _ in range(60):
            dr.advance(0.1)
            if shown_named(dr.tree(), "replay_btn"):
                break
        dr.tap("replay_btn", touch=True)
        dr.advance(1.0)


def check_folder(binary, data_dir, progress):
    """Opens the folder again as the next launch would; returns a list of faults."""
    faults = []
    with Driver(binary, data_dir, epoch_ms=EPOCH_MS + 86400000, seed=5, stderr=subprocess.DEVNULL) as dr:
        dr.advance(0.3)
        lines = [ln["text"] for ln in dr.send("log")["lines"] if ln["level"] in ("warn", "error")]
        bad = [ln for ln in lines if "damaged" in ln or "cannot read" in ln or "not saved" in ln]
        if bad:
            faults.append(f"the store did not load cleanly: {bad[:2]}")
        screen = dr.screen()["type"]
    names = sorted(os.listdir(data_dir))
    stray = [n for n in names if ".tmp-" in n or ".damaged-" in n or ".kept-" in n]
    if stray:
        faults.append(f"stray files: {stray}")
    path = os.path.join(data_dir, STORE)
    profiles = []
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            profiles = json.load(f).get("userProfiles", [])
    if progress.profile_shown and not profiles:
        faults.append("the profile that was shown is gone")
    if progress.profile_shown and screen != "Home Screen":
        faults.append(f"the next launch opened {screen!r}, not the home screen")
    if profiles:
        plays = {g["id"]: g["plays"] for g in profiles[0]["games"]}.get("game8", 0)
        if plays < progress.results_shown:
            faults.append(f"{progress.results_shown} results shown but {plays} plays stored")
    return faults


def one_trial(binary, shim, kill_at, kill_after_s, games, seed):
    data_dir = tempfile.mkdtemp(prefix="bl_crash_")
    env = dict(os.environ, LD_PRELOAD=shim, BL_TRIAL_DIR=data_dir)
    if kill_at:
        env["BL_KILL_AT_STEP"] = str(kill_at)
    progress = Progress()
    random.seed(seed)
    try:
        dr = Driver(binary, data_dir, epoch_ms=EPOCH_MS, seed=seed, env=env, stderr=subprocess.DEVNULL)
        timer = None
        if kill_after_s is not None:
            timer = threading.Timer(kill_after_s, lambda: dr.proc.send_signal(signal.SIGKILL))
            timer.start()
        try:
            bot(dr, games, progress)
        except (DriverError, RuntimeError, OSError, ValueError, KeyError, IndexError, TypeError):
            pass  # the app was killed under the bot
        finally:
            if timer:
                timer.cancel()
            try:
                dr.close()
            except Exception:
                pass
        return check_folder(binary, data_dir, progress), progress
    finally:
        shutil.rmtree(data_dir, ignore_errors=True)


def count_steps(binary, shim, games):
    data_dir = tempfile.mkdtemp(prefix="bl_crash_count_")
    counter = os.path.join(data_dir, "..", os.path.basename(data_dir) + ".steps")
    env = dict(os.environ, LD_PRELOAD=shim, BL_TRIAL_DIR=data_dir, BL_STEP_COUNT_FILE=counter)
    try:
        progress = Progress()
        random.seed(1)
        with Driver(binary, data_dir, epoch_ms=EPOCH_MS, seed=1, env=env, stderr=subprocess.DEVNULL) as dr:
            bot(dr, games, progress)
        for _ in range(50):
            if os.path.exists(counter):
                break
            time.sleep(0.05)
        with open(counter) as f:
            return int(f.read().strip()), progress
    finally:
        shutil.rmtree(data_dir, ignore_errors=True)
        if os.path.exists(counter):
            os.remove(counter)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary", default=os.path.join(ROOT, "build", "release", "src", "brightleaf"))
    ap.add_argument("--random", type=int, default=150, help="trials killed at a random moment")
    ap.add_argument("--games", type=int, default=3)
    ap.add_argument("--jobs", type=int, default=max(1, min(8, (os.cpu_count() or 2) // 2)))
    args = ap.parse_args()
    work = tempfile.mkdtemp(prefix="bl_shim_")
    shim = build_shim(work)
    total, clean = count_steps(args.binary, shim, args.games)
    print(f"a clean run: {total} file-system steps in the data folder, profile shown {clean.profile_shown}, "
          f"{clean.results_shown} results shown")
    trials = [(step, None, args.games, 100 + step) for step in range(1, total + 1)]
    trials += [(None, random.uniform(0.1, 3.0), args.games, 10000 + i) for i in range(args.random)]
    failed = 0
    shown_results = 0
    start = time.time()
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = {pool.submit(one_trial, args.binary, shim, *t): t for t in trials}
        for fut in concurrent.futures.as_completed(futures):
            step, after, _, _ = futures[fut]
            faults, progress = fut.result()
            shown_results += progress.results_shown
            if faults:
                failed += 1
                where = f"step {step}" if step else f"after {after:.2f} s"
                print(f"FAIL killed at {where}: {'; '.join(faults)}")
    shutil.rmtree(work, ignore_errors=True)
    print(f"{len(trials)} trials ({total} at every save step, {args.random} at random moments) in "
          f"{time.time() - start:.0f} s; {shown_results} results shown before the kills")
    print(f"store loaded every time, no shown result lost, no stray files: {'yes' if not failed else 'no'}")
    print(f"{len(trials) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
