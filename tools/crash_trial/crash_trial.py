#!/usr/bin/env python3
"""Crash-consistency trial: kills the running app at every step of its file work and at
random moments while a bot, starting on a folder with a child "Quinby" (a play, an export)
and a damaged line in the play history, deletes Quinby in the grown-ups' corner, makes a
profile, plays Radiridir and exports the new child's history. Then it opens the data
folder again and checks that

  - the store loads every time (no damaged file, no start from empty),
  - no result that was shown is lost, from the store or from the history,
  - an export that was shown is whole, with a row for each play before it,
  - a delete finishes or is undone: Quinby whole, or nowhere in the data folder
    (and nowhere once the delete was shown),
  - no stray files remain (temporary files, marks of a delete, kept copies beyond the
    one of the damaged history line).

Usage: tools/crash_trial/crash_trial.py [--binary build/release/src/brightleaf]
       [--random N] [--games N] [--jobs N] [--stride N] [--drop-history-writes]
--stride N kills at every Nth step only (the short form the test suite runs);
--drop-history-writes makes every write to the play history a silent no-op (a mutant the
trial must catch). It prints one line per failing trial and a summary; exit status 1 if
any failed."""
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

import gate  # noqa: E402

STORE = "BrightleafProfilesData.json"
HISTORY = "BrightleafPlayHistory.jsonl"
EPOCH_MS = 1767225600000
DELETED = "Quinby"
# A line of the history that is no play: kept aside once at the first start, never again.
BAD_LINE = '{"profile":"x","gam\n'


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
        self.deleted_shown = False
        self.profile_shown = False
        self.results_shown = 0
        self.export_rows = None  # results shown when the export was confirmed on screen


def new_profile(dr, name):
    dr.tap("start_btn")
    dr.advance(0.2)
    dr.tap("avatar03_btn")
    dr.advance(0.2)
    dr.tap("name_mc/nameField")
    dr.type(name)
    dr.advance(0.4)
    dr.tap("name_mc/play_btn")
    dr.advance(3.5)
    return dr.screen()["type"] == "Home Screen"


def play_radiridir(dr, games, progress=None, last="exit"):
    """`games` plays from the home list, each ended by three misses; then home."""
    tap_node(dr, find_all(dr.tree(), "game_list_item_mc")[0])
    dr.advance(1.0)
    dr.tap("play_btn")
    dr.advance(0.2)
    for i in range(games):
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
            return False
        if progress:
            progress.results_shown += 1
        dr.tap("continue_btn", touch=True)
        for _ in range(60):
            dr.advance(0.1)
            if shown_named(dr.tree(), "replay_btn") or dr.screen()["type"] == "Game Unlocked Screen":
                break
        if dr.screen()["type"] == "Game Unlocked Screen":
            dr.advance(2.0)
            home = shown_named(dr.tree(), "home_btn")
            if home:
                tap_node(dr, home[0])
            dr.advance(4.0)
            if i + 1 < games:
                return play_radiridir(dr, games - i - 1, progress)
            return True
        dr.tap("replay_btn" if i + 1 < games else "exit_btn", touch=True)
        dr.advance(3.0 if i + 1 == games else 1.0)
    return dr.screen()["type"] == "Home Screen"


def open_child_settings(dr):
    """From home: the menu, the gate answered, the corner's settings of the first child."""
    dr.tap("menu_button_mc")
    dr.advance(0.3)
    dr.tap("menu_mc/corner_btn")
    dr.advance(0.1)
    gate.answer(dr)
    dr.tap("page_mc/settings_btn")
    dr.advance(0.1)
    dr.tap("page_mc/child0_btn")
    dr.advance(0.1)


def export_shown(dr):
    return any(n.get("text", "").startswith("Saved") for n in shown_named(dr.tree(), "export_txt"))


def seed_folder(binary, data_dir):
    """The folder every trial starts from: Quinby with a play and an export, and a damaged history line."""
    random.seed(7)
    with Driver(binary, data_dir, epoch_ms=EPOCH_MS - 3600000, seed=7, stderr=subprocess.DEVNULL,
                env=dict(os.environ, XDG_DOCUMENTS_DIR=data_dir)) as dr:
        dr.advance(0.2)
        if not new_profile(dr, DELETED) or not play_radiridir(dr, 1):
            raise RuntimeError("could not make the seed profile")
        open_child_settings(dr)
        dr.tap("page_mc/export_btn")
        dr.advance(0.2)
        if not export_shown(dr):
            raise RuntimeError("could not export the seed profile's history")
    with open(os.path.join(data_dir, HISTORY), "a", encoding="utf-8") as f:
        f.write(BAD_LINE)
    with open(os.path.join(data_dir, STORE), encoding="utf-8") as f:
        return json.load(f)["userProfiles"][0]["id"]


def bot(dr, games, progress):
    """Deletes Quinby, makes Ada, plays `games` times and exports Ada's history."""
    dr.advance(0.3)
    open_child_settings(dr)
    dr.tap("page_mc/delete_btn")
    dr.advance(0.1)
    dr.tap("page_mc/confirm_btn")
    dr.advance(0.5)
    if not shown_named(dr.tree(), "start_btn"):
        return
    progress.deleted_shown = True
    if not new_profile(dr, "Ada"):
        return
    progress.profile_shown = True
    if not play_radiridir(dr, games, progress):
        return
    open_child_settings(dr)
    dr.tap("page_mc/export_btn")
    dr.advance(0.2)
    if export_shown(dr):
        progress.export_rows = progress.results_shown


def read_text(path):
    with open(path, "rb") as f:
        return f.read().decode("utf-8", "replace")


def check_folder(binary, data_dir, docs_dir, progress, deleted_id):
    """Opens the folder again as the next launch would; returns a list of faults."""
    faults = []
    with Driver(binary, data_dir, epoch_ms=EPOCH_MS + 86400000, seed=5, stderr=subprocess.DEVNULL,
                env=dict(os.environ, XDG_DOCUMENTS_DIR=docs_dir)) as dr:
        dr.advance(0.3)
        lines = [ln["text"] for ln in dr.send("log")["lines"] if ln["level"] in ("warn", "error")]
        bad = [ln for ln in lines if "store" in ln.split(":")[0] and any(
            w in ln for w in ("damaged", "cannot read", "not saved", "default"))]
        if bad:
            faults.append(f"the store did not load cleanly: {bad[:2]}")
        screen = dr.screen()["type"]
    names = sorted(os.listdir(data_dir))
    kept = [n for n in names if n.startswith(HISTORY + ".damaged-")]
    stray = [n for n in names if ".tmp" in n or ".kept-" in n or n.endswith(".deleting") or
             (".damaged-" in n and n not in kept)]
    if len(kept) > 1 or (kept and read_text(os.path.join(data_dir, kept[0])) != BAD_LINE):
        stray += kept
    if stray:
        faults.append(f"stray files: {stray}")
    profiles = []
    if os.path.exists(os.path.join(data_dir, STORE)):
        profiles = json.loads(read_text(os.path.join(data_dir, STORE))).get("userProfiles", [])
    plays = []
    if os.path.exists(os.path.join(data_dir, HISTORY)):
        plays = [json.loads(ln) for ln in read_text(os.path.join(data_dir, HISTORY)).splitlines()]
    ada = [p for p in profiles if p.get("displayName") == "Ada"]
    quinby = [p for p in profiles if p.get("id") == deleted_id]
    if progress.profile_shown and not ada:
        faults.append("the profile that was shown is gone")
    if progress.profile_shown and screen != "Home Screen":
        faults.append(f"the next launch opened {screen!r}, not the home screen")
    if ada:
        stored = {g["id"]: g["plays"] for g in ada[0]["games"]}.get("game8", 0)
        if stored < progress.results_shown:
            faults.append(f"{progress.results_shown} results shown but {stored} plays stored")
        lines_of_ada = sum(1 for p in plays if p["profile"] == ada[0]["id"])
        if lines_of_ada < progress.results_shown:
            faults.append(f"{progress.results_shown} results shown but {lines_of_ada} history lines")
        if lines_of_ada < stored:
            faults.append(f"{stored} plays stored but {lines_of_ada} history lines")
    # A delete finishes or is undone; once shown, it is finished.
    if quinby and progress.deleted_shown:
        faults.append("the deleted child is back in the store")
    if quinby and sum(1 for p in plays if p["profile"] == deleted_id) != 1:
        faults.append("the child whose delete was undone lost its play")
    if not quinby:
        found = [n for n in names if deleted_id in n or DELETED in read_text(os.path.join(data_dir, n))
                 or deleted_id in read_text(os.path.join(data_dir, n))]
        if found:
            faults.append(f"the deleted child is still in {found}")
    # An export that was shown is whole; any export is whole.
    exports = [os.path.join(d, n) for d in {data_dir, docs_dir} for n in os.listdir(d) if n.endswith(".csv")]
    ada_exports = [e for e in exports if "Ada" in read_text(e)]
    if progress.export_rows is not None:
        rows = [ln for ln in read_text(ada_exports[0]).splitlines()[1:] if ln] if ada_exports else []
        if len(rows) < progress.export_rows:
            faults.append(f"the export shown holds {len(rows)} rows, {progress.export_rows} plays before it")
    for e in exports:
        if not read_text(e).startswith("player,game,date"):
            faults.append(f"a torn export: {os.path.basename(e)}")
    return faults


def one_trial(binary, shim, seed_dir, deleted_id, kill_at, kill_after_s, games, seed, mutant):
    data_dir = tempfile.mkdtemp(prefix="bl_crash_")
    docs_dir = tempfile.mkdtemp(prefix="bl_crash_docs_")
    shutil.copytree(seed_dir, data_dir, dirs_exist_ok=True)
    env = dict(os.environ, LD_PRELOAD=shim, BL_TRIAL_DIR=data_dir, XDG_DOCUMENTS_DIR=docs_dir)
    if mutant:
        env["BL_DROP_WRITES_TO"] = HISTORY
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
        return check_folder(binary, data_dir, docs_dir, progress, deleted_id), progress
    finally:
        shutil.rmtree(data_dir, ignore_errors=True)
        shutil.rmtree(docs_dir, ignore_errors=True)


def count_steps(binary, shim, seed_dir, games):
    data_dir = tempfile.mkdtemp(prefix="bl_crash_count_")
    docs_dir = tempfile.mkdtemp(prefix="bl_crash_docs_")
    shutil.copytree(seed_dir, data_dir, dirs_exist_ok=True)
    counter = os.path.join(data_dir, "..", os.path.basename(data_dir) + ".steps")
    env = dict(os.environ, LD_PRELOAD=shim, BL_TRIAL_DIR=data_dir, BL_STEP_COUNT_FILE=counter,
               XDG_DOCUMENTS_DIR=docs_dir)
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
        shutil.rmtree(docs_dir, ignore_errors=True)
        if os.path.exists(counter):
            os.remove(counter)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary", default=os.path.join(ROOT, "build", "release", "src", "brightleaf"))
    ap.add_argument("--random", type=int, default=150, help="trials killed at a random moment")
    ap.add_argument("--games", type=int, default=3)
    ap.add_argument("--jobs", type=int, default=max(1, min(8, (os.cpu_count() or 2) // 2)))
    ap.add_argument("--stride", type=int, default=1, help="kill at every Nth step only")
    ap.add_argument("--drop-history-writes", action="store_true", help="the mutant the trial must catch")
    args = ap.parse_args()
    work = tempfile.mkdtemp(prefix="bl_shim_")
    shim = build_shim(work)
    seed_dir = os.path.join(work, "seed")
    os.makedirs(seed_dir)
    deleted_id = seed_folder(args.binary, seed_dir)
    total, clean = count_steps(args.binary, shim, seed_dir, args.games)
    print(f"a clean run: {total} file-system steps in the data folder; delete shown {clean.deleted_shown}, "
          f"profile shown {clean.profile_shown}, {clean.results_shown} results shown, export shown "
          f"{clean.export_rows is not None}")
    if not (clean.deleted_shown and clean.profile_shown and clean.export_rows is not None):
        print("the bot did not get through a clean run")
        return 1
    trials = [(step, None, args.games, 100 + step) for step in range(1, total + 1, args.stride)]
    trials += [(None, random.uniform(0.1, 6.0), args.games, 10000 + i) for i in range(args.random)]
    failed = 0
    shown_results = 0
    counts = {"results lost": 0, "history lines lost": 0, "deleted child found": 0, "stray files": 0,
              "store not clean": 0, "export": 0, "other": 0}
    start = time.time()
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = {pool.submit(one_trial, args.binary, shim, seed_dir, deleted_id, *t,
                               args.drop_history_writes): t for t in trials}
        for fut in concurrent.futures.as_completed(futures):
            step, after, _, _ = futures[fut]
            faults, progress = fut.result()
            shown_results += progress.results_shown
            for f in faults:
                key = ("results lost" if "plays stored" in f and "results shown" in f else
                       "history lines lost" if "history lines" in f else
                       "deleted child found" if "deleted child" in f or "undone" in f else
                       "stray files" if "stray" in f else "store not clean" if "store did not" in f else
                       "export" if "export" in f else "other")
                counts[key] += 1
            if faults:
                failed += 1
                where = f"step {step}" if step else f"after {after:.2f} s"
                print(f"FAIL killed at {where}: {'; '.join(faults)}")
    shutil.rmtree(work, ignore_errors=True)
    print(f"{len(trials)} trials ({len(trials) - args.random} at {'every' if args.stride == 1 else f'every {args.stride}th'}"
          f" of {total} file steps, {args.random} at random moments) in {time.time() - start:.0f} s; "
          f"{shown_results} results shown before the kills")
    print("faults: " + ", ".join(f"{n} {k}" for k, n in counts.items()))
    print(f"{len(trials) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
