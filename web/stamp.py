#!/usr/bin/env python3
"""Stamps a built page folder (build/web) for installing and offline play: writes the app's
version (version.js), the manifest, and the service worker (sw.js, from web/sw.js) with the list of
every file the app needs and the build id, a hash of those files, so a new build is a new cache.

    web/stamp.py DIR --version V [--promo URL]

URL is the menu banner's promotion server for this page (as BL_PROMO_BASE_URL is for the native
driver); without it the build setting BRIGHTLEAF_PROMO_BASE_URL holds.

Run by scripts/web build after the page, its sounds and icons are made; the browser tests run it
on copies of the build to make two versions. The files' hashes are kept in DIR/.stamp-hashes.json
by size and time, so a second run reads only what changed. Prints the build id.
"""
import argparse
import hashlib
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
# What the app needs, relative to the folder: the page and its loader, the module, the data package,
# the version, the manifest with its icons, and every sound and voice, each language's too (fetched
# when first played).
FIXED = ["brightleaf.html", "brightleaf.js", "brightleaf.wasm", "brightleaf.data", "version.js",
         "manifest.webmanifest"]
FOLDERS = [("icons", ".png"), ("sounds", ".ogg"), ("voice", ".ogg")]
HASHES = ".stamp-hashes.json"


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def app_files(folder):
    files = [f for f in FIXED if os.path.isfile(os.path.join(folder, f))]
    missing = [f for f in FIXED if f not in files]
    if missing:
        sys.exit("stamp: %s lacks %s; build the page first" % (folder, ", ".join(missing)))
    for sub, ext in FOLDERS:
        # With the folders below it: each language's voices are in voice/<lang>/.
        for d, dirs, names in os.walk(os.path.join(folder, sub)):
            rel = os.path.relpath(d, folder).replace(os.sep, "/")
            files += sorted("%s/%s" % (rel, n) for n in names if n.endswith(ext))
            dirs.sort()
    return files


def file_hashes(folder, files):
    cache_path = os.path.join(folder, HASHES)
    try:
        with open(cache_path, encoding="utf-8") as f:
            cache = json.load(f)
    except (OSError, ValueError):
        cache = {}
    out = {}
    for rel in files:
        st = os.stat(os.path.join(folder, rel))
        known = cache.get(rel)
        if known and known[0] == st.st_size and known[1] == st.st_mtime_ns:
            out[rel] = known
            continue
        h = hashlib.sha256()
        with open(os.path.join(folder, rel), "rb") as f:
            for chunk in iter(lambda: f.read(1 << 20), b""):
                h.update(chunk)
        out[rel] = [st.st_size, st.st_mtime_ns, h.hexdigest()]
    write_if_changed(cache_path, json.dumps(out, indent=0, sort_keys=True))
    return {rel: v[2] for rel, v in out.items()}


def stamp(folder, version, promo=None):
    build_info = {"version": version}
    if promo:
        build_info["promo"] = promo
    write_if_changed(os.path.join(folder, "version.js"),
                     "// The build's version (and banner server), read by the app at start (web/stamp.py).\n"
                     "var brightleafBuild = %s;\n" % json.dumps(build_info))
    manifest = os.path.join(folder, "manifest.webmanifest")
    with open(os.path.join(HERE, "manifest.webmanifest"), encoding="utf-8") as f:
        write_if_changed(manifest, f.read())
    files = app_files(folder)
    hashes = file_hashes(folder, files)
    with open(os.path.join(HERE, "sw.js"), encoding="utf-8") as f:
        worker = f.read()
    listing = "".join("%s %s\n" % (rel, hashes[rel]) for rel in files) + worker
    build = hashlib.sha256(listing.encode()).hexdigest()[:16]
    write_if_changed(os.path.join(folder, "sw.js"),
                     "const BUILD = %s;\nconst FILES = %s;\n%s" % (json.dumps(build), json.dumps(files), worker))
    return build


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("dir")
    ap.add_argument("--version", required=True, help="the app's version as the page reports it")
    ap.add_argument("--promo", help="the menu banner's promotion server")
    a = ap.parse_args()
    print(stamp(a.dir, a.version, a.promo))


if __name__ == "__main__":
    main()
