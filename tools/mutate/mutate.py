#!/usr/bin/env python3
"""Proves the tests still bite: plants each fault of a list (tools/mutate/faults.ini) in the
sources, one at a time, rebuilds, runs the tests named for it and reports whether they caught it.
The file is always put back as it was, also on Ctrl-C or a failed build.

  tools/mutate/mutate.py [--preset dev] [--faults FILE] [--only WORDS] [--suite] [--jobs N]

--only runs the faults whose name contains WORDS; --suite also runs the whole suite for a fault the
named tests missed (so a fault that only some other test catches is told apart from one that
nothing catches). Exit status 0 when every fault was caught, 1 otherwise.
"""
import argparse
import configparser
import os
import signal
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def load(path):
    parser = configparser.ConfigParser(delimiters=(":",), interpolation=None, comment_prefixes=("#",),
                                       inline_comment_prefixes=None, strict=True)
    parser.optionxform = str
    with open(path, encoding="utf-8") as f:
        parser.read_file(f)
    faults = []
    for name in parser.sections():
        s = parser[name]
        missing = [k for k in ("file", "from", "to", "tests") if not s.get(k)]
        if missing:
            sys.exit(f"{path}: [{name}] lacks {', '.join(missing)}")
        faults.append({"name": name, "file": s["file"], "from": s["from"], "to": s["to"], "tests": s["tests"]})
    return faults


def run(cmd, log):
    """Runs a command quietly; its output goes to `log`. True when it succeeded."""
    with open(log, "w", encoding="utf-8") as out:
        return subprocess.run(cmd, cwd=ROOT, stdout=out, stderr=subprocess.STDOUT).returncode == 0


def tail(path, lines=8):
    with open(path, encoding="utf-8", errors="replace") as f:
        return "".join(f.readlines()[-lines:])


def failed_tests(path):
    """The names ctest lists under "The following tests FAILED"."""
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    names = []
    for line in text.split("The following tests FAILED:")[-1].splitlines()[1:]:
        parts = line.split(" - ", 1)
        if len(parts) < 2:
            break
        names.append(parts[1].rsplit(" (", 1)[0].split("  # GetParam")[0].strip())
    shown = ", ".join(names[:3]) + (f" and {len(names) - 3} more" if len(names) > 3 else "")
    return f"{len(names)} failed: {shown}"


class Planted:
    """Puts a fault into a file and takes it out again, whatever happens in between."""

    def __init__(self, path, before, after):
        self.path, self.before, self.after = path, before, after

    def __enter__(self):
        with open(self.path, "w", encoding="utf-8") as f:
            f.write(self.after)
        return self

    def __exit__(self, *exc):
        with open(self.path, "w", encoding="utf-8") as f:
            f.write(self.before)
        return False


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--preset", default="dev")
    ap.add_argument("--faults", default=os.path.join(ROOT, "tools", "mutate", "faults.ini"))
    ap.add_argument("--only", default="")
    ap.add_argument("--suite", action="store_true")
    ap.add_argument("--jobs", type=int, default=int(os.environ.get("BL_MUTATE_JOBS", "4")))
    args = ap.parse_args()

    # A stop signal ends the run through the same path as Ctrl-C, so the file is put back.
    signal.signal(signal.SIGTERM, lambda *_: (_ for _ in ()).throw(KeyboardInterrupt()))
    faults = [f for f in load(args.faults) if args.only in f["name"]]
    build_dir = os.path.join(ROOT, "build", args.preset)
    logs = os.path.join(build_dir, "mutate")
    os.makedirs(logs, exist_ok=True)
    build = ["cmake", "--build", "--preset", args.preset, "-j", str(args.jobs)]
    ctest = ["ctest", "--test-dir", build_dir, "-j", str(args.jobs), "--timeout", "600"]

    print(f"building the unchanged sources ({args.preset})", flush=True)
    if not run(build, os.path.join(logs, "build.log")):
        sys.exit("the unchanged sources do not build: " + os.path.join(logs, "build.log"))

    results = []
    try:
        for n, fault in enumerate(faults, 1):
            name = fault["name"]
            path = os.path.join(ROOT, fault["file"])
            log = os.path.join(logs, f"{n:02d}")
            started = time.monotonic()
            try:
                with open(path, encoding="utf-8") as f:
                    before = f.read()
            except OSError as e:
                results.append((name, "NOT PLANTED", f"{fault['file']}: {e.strerror}"))
                print(f"[{n}/{len(faults)}] NOT PLANTED  {name}: {fault['file']} is missing", flush=True)
                continue
            count = before.count(fault["from"])
            if count != 1:
                why = f"the text occurs {count} times in {fault['file']}"
                results.append((name, "NOT PLANTED", why))
                print(f"[{n}/{len(faults)}] NOT PLANTED  {name}: {why}", flush=True)
                continue
            with Planted(path, before, before.replace(fault["from"], fault["to"])):
                if not run(build, log + "-build.log"):
                    verdict, detail = "NOT PLANTED", "the fault does not build: " + log + "-build.log"
                elif not run(ctest + ["-R", fault["tests"]], log + "-tests.log"):
                    verdict, detail = "CAUGHT", failed_tests(log + "-tests.log")
                elif "No tests were found" in tail(log + "-tests.log", 20):
                    verdict, detail = "MISSED", f"no test matches {fault['tests']!r}"
                elif args.suite and not run(ctest, log + "-suite.log"):
                    verdict, detail = "MISSED", "caught only elsewhere in the suite: " + log + "-suite.log"
                else:
                    verdict, detail = "MISSED", f"{fault['tests']!r} passed with the fault in place"
            results.append((name, verdict, detail))
            print(f"[{n}/{len(faults)}] {verdict:<12} {name} ({time.monotonic() - started:.0f} s): {detail}",
                  flush=True)
    except KeyboardInterrupt:
        print("stopped; the file of the last fault is put back", file=sys.stderr)
        results.append(("(stopped)", "NOT PLANTED", "interrupted"))
    finally:
        # The build tree matches the sources again.
        run(build, os.path.join(logs, "build.log"))

    caught = sum(v == "CAUGHT" for _, v, _ in results)
    missed = [r for r in results if r[1] == "MISSED"]
    unplanted = [r for r in results if r[1] == "NOT PLANTED"]
    print(f"\n{len(results)} faults: {caught} caught, {len(missed)} missed, {len(unplanted)} not planted")
    for name, verdict, detail in missed + unplanted:
        print(f"  {verdict}: {name}: {detail}")
    return 0 if caught == len(results) else 1


if __name__ == "__main__":
    sys.exit(main())
