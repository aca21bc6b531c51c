#!/usr/bin/env python3
"""Memory over a long session: plays Redodedarado again and again under the automation driver
(the real app, headless, on a manual clock), letting each game's timer run out, reading the sounds
started after every game, and prints the driver's resident
memory after 10 and after 200 games and their ratio.

usage: bench/long_session.py [--binary build/release/src/brightleaf] [--games 200]
"""
import argparse
import os
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
from driver import Driver, find_all  # noqa: E402


def rss_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def visible(tree, name):
    """Nodes of that name that are drawn: visible, with every ancestor visible and not transparent."""
    out = []

    def go(node, ok):
        ok = ok and node.get("visible", True) and node.get("alpha", 1) > 0.05
        if ok and node.get("name") == name:
            out.append(node)
        for kid in node.get("children", []):
            go(kid, ok)

    go(tree, True)
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary", default=os.path.join(ROOT, "build", "release", "src", "brightleaf"))
    ap.add_argument("--games", type=int, default=200)
    args = ap.parse_args()
    data = tempfile.mkdtemp(prefix="bl_long_")
    start = time.monotonic()
    saved = os.dup(2)  # the driver's debug log is not wanted here
    os.dup2(os.open(os.devnull, os.O_WRONLY), 2)
    marks = {}
    try:
        with Driver(args.binary, data, screen=(405, 720), seed=3) as dr:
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

            def open_game():
                dr.advance(3.0)
                items = find_all(dr.tree(), "game_list_item_mc")
                x, y, w, h = items[1]["bounds"]  # Redodedarado
                dr.tap(x=x + w / 2, y=y + h / 2)
                dr.advance(1.5)
                dr.tap("play_btn")

            open_game()
            played = 0
            while played < args.games:
                for _ in range(150):
                    dr.advance(2)
                    tree = dr.tree()
                    if dr.screen()["type"] != "Game Screen":  # an unlock announcement
                        home = visible(tree, "home_btn") or visible(tree, "next_btn")
                        if home:
                            x, y, w, h = home[0]["bounds"]
                            dr.tap(x=x + w / 2, y=y + h / 2)
                        if dr.screen()["type"] == "Home Screen":
                            open_game()
                        continue
                    if visible(tree, "replay_btn"):
                        break
                    cont = visible(tree, "continue_btn")
                    if cont:
                        x, y, w, h = cont[0]["bounds"]
                        dr.tap(x=x + w / 2, y=y + h / 2)
                else:
                    raise RuntimeError(f"game {played + 1} did not end")
                played += 1
                dr.sounds()
                if played in (10, args.games):
                    marks[played] = rss_mb(dr.proc.pid)
                x, y, w, h = visible(dr.tree(), "replay_btn")[0]["bounds"]
                dr.tap(x=x + w / 2, y=y + h / 2)
                dr.advance(1.0)
    finally:
        os.dup2(saved, 2)
    ten, last = marks[10], marks[args.games]
    print(f"{args.games} games of Redodedarado in {time.monotonic() - start:.0f} s")
    print(f"resident after 10 games: {ten:.1f} MB, after {args.games}: {last:.1f} MB, "
          f"ratio {last / ten:.3f} ({100 * (last / ten - 1):+.1f} %)")
    return 0 if last <= ten * 1.05 else 1


if __name__ == "__main__":
    sys.exit(main())
