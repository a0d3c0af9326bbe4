#!/usr/bin/python3
"""Measures a re-run with --skip-unreadable over the grids of an earlier run:
the grid of an unreadable photo is left out and every grid after it moves to
the number before, whose file the earlier run left there. Each moved file is
checked against the job's photos; the check must cost a status query or so
per grid, not one per photo.

  TREE/photos/a_first/   bad.jpg and good.jpg: grid 1, left out on the re-run
  TREE/photos/b_many/    GRIDS x 2 photos (hard links of one tiny JPEG)

The first run (bad.jpg still a photo) makes GRIDS + 1 grids; then bad.jpg is
overwritten with text and the same job runs again with --skip-unreadable.
Prints the re-run's wall time and, under strace when it is installed, its
count of status queries (stat, lstat, newfstatat, statx).

Usage: rerun_scale.py TREE [--grids N (1000)] [--batch PATH]
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import time

from PIL import Image

BENCH = os.path.dirname(os.path.abspath(__file__))
DEFAULT_BATCH = os.path.join(os.path.dirname(BENCH), "build", "release", "cli", "quillmere-batch")


def make_tree(tree, grids):
    shutil.rmtree(tree, ignore_errors=True)
    first, many = os.path.join(tree, "photos", "a_first"), os.path.join(tree, "photos", "b_many")
    os.makedirs(first)
    os.makedirs(many)
    photo = os.path.join(tree, "one.jpg")
    Image.new("RGB", (8, 8), (200, 120, 40)).save(photo, quality=90)
    for name in ("bad.jpg", "good.jpg"):
        shutil.copyfile(photo, os.path.join(first, name))
    for k in range(2 * grids):
        os.link(photo, os.path.join(many, f"IMG_{k:05d}.jpg"))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("tree")
    parser.add_argument("--grids", type=int, default=1000)
    parser.add_argument("--batch", default=DEFAULT_BATCH)
    args = parser.parse_args()
    make_tree(args.tree, args.grids)
    job = [args.batch, "--input", os.path.join(args.tree, "photos"), "--output", os.path.join(args.tree, "out"),
           "--per", "2", "--requested", str(args.grids), "--size", "20x40", "--seed", "1", "--skip-unreadable"]
    subprocess.run(job, check=True, stdout=subprocess.DEVNULL)
    with open(os.path.join(args.tree, "photos", "a_first", "bad.jpg"), "w") as bad:
        bad.write("no longer a photo")

    start = time.monotonic()
    rerun = subprocess.run(job, stdout=subprocess.DEVNULL)
    seconds = time.monotonic() - start
    if rerun.returncode != 3:
        sys.exit(f"rerun_scale.py: the re-run ended with {rerun.returncode}, not 3 (grids skipped)")
    line = f"re-run of {args.grids + 1:,} grids, one left out: {seconds:.2f} s"
    if shutil.which("strace"):
        traced = subprocess.run(["strace", "-f", "-c", "-e", "trace=stat,lstat,newfstatat,statx"] + job,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        total = re.search(r"^\s*100\.00\s+\S+\s+\S+\s+(\d+)", traced.stderr, re.MULTILINE)
        line += f", {int(total.group(1)):,} status queries" if total else ", status queries: not counted"
    print(line)
    shutil.rmtree(args.tree, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
