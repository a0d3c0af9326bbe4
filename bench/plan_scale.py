#!/usr/bin/python3
"""Measures how a run starts on a large photo tree: the time to the first saved
grid, the peak memory by then, and the time of --estimate on the same tree.

The tree is made once (a file `.complete` is written last) from a tiny JPEG
and a tiny PNG, hard-linked (a new copy every 60,000 links, below the file
system's limit), so a million files take seconds and no space:

  TREE/photos/folder_NNNNN/IMG_NNNN.jpg   PHOTOS photos in FOLDERS folders
  TREE/marks/mark_NNNNN.png               MARKS top-level watermarks

Each run is `quillmere-batch --per 2 --size 200x400 --seed 1` into a fresh
output folder, without watermarks and, when MARKS > 0, again with --watermark. The first "✔ Saved" line is
the first grid; the process's VmHWM then is its peak resident memory so far
(the planning and its checks are over, and later grids hold no more); an
interrupt then ends the run. The figures are the medians of RUNS runs.

Usage: plan_scale.py TREE --photos N [--folders F] [--marks M (10,000)] [--runs R]
                     [--batch PATH] [--no-estimate] [--keep-output]
"""

import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from PIL import Image

BENCH = os.path.dirname(os.path.abspath(__file__))
DEFAULT_BATCH = os.path.join(os.path.dirname(BENCH), "build", "release", "cli", "quillmere-batch")


class Linker:
    """Hard links of one file's bytes, a fresh copy each time a file has enough links."""

    MOST_LINKS = 60_000

    def __init__(self, source):
        self.source, self.copies, self.links = source, 0, 0

    def link(self, path):
        if self.links == self.MOST_LINKS:
            self.copies += 1
            shutil.copyfile(self.source, f"{self.source}.{self.copies}")
            self.links = 0
        os.link(self.source if self.copies == 0 else f"{self.source}.{self.copies}", path)
        self.links += 1


def make_tree(tree, photos, folders, marks):
    stamp = f"{photos} {folders} {marks}\n"
    complete = os.path.join(tree, ".complete")
    if os.path.exists(complete) and open(complete).read() == stamp:
        return
    shutil.rmtree(tree, ignore_errors=True)
    os.makedirs(os.path.join(tree, "marks"))
    jpeg, png = os.path.join(tree, "one.jpg"), os.path.join(tree, "one.png")
    Image.new("RGB", (8, 8), (200, 120, 40)).save(jpeg, quality=90)
    Image.new("RGBA", (8, 8), (255, 255, 255, 128)).save(png)
    photo, mark = Linker(jpeg), Linker(png)
    per_folder = -(-photos // folders)
    made = 0
    for f in range(folders):
        folder = os.path.join(tree, "photos", f"folder_{f:05d}")
        os.makedirs(folder)
        for k in range(min(per_folder, photos - made)):
            photo.link(os.path.join(folder, f"IMG_{k:04d}.jpg"))
        made += min(per_folder, photos - made)
    for k in range(marks):
        mark.link(os.path.join(tree, "marks", f"mark_{k:05d}.png"))
    with open(complete, "w") as out:
        out.write(stamp)
    print(f"made {tree}: {photos:,} photos in {folders:,} folders, {marks:,} marks", flush=True)


def vm_hwm_kb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def first_grid(batch, tree, marks, keep_output):
    output = tempfile.mkdtemp(prefix="plan-scale-", dir=tree)
    command = [batch, "--input", os.path.join(tree, "photos"), "--output", output,
               "--per", "2", "--size", "200x400", "--seed", "1"]
    if marks:
        command += ["--watermark", os.path.join(tree, "marks")]
    start = time.monotonic()
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    seconds = hwm = None
    for line in process.stdout:
        if line.startswith("✔ Saved"):
            seconds = time.monotonic() - start
            hwm = vm_hwm_kb(process.pid)
            process.send_signal(signal.SIGINT)
            break
    process.stdout.close()
    process.wait()
    if not keep_output:
        shutil.rmtree(output, ignore_errors=True)
    if seconds is None:
        sys.exit(f"plan_scale.py: no grid was saved by {' '.join(command)}")
    return seconds, hwm / 1024


def estimate_seconds(batch, tree):
    start = time.monotonic()
    subprocess.run([batch, "--estimate", "--input", os.path.join(tree, "photos"), "--per", "2"],
                   check=True, stdout=subprocess.DEVNULL)
    return time.monotonic() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("tree")
    parser.add_argument("--photos", type=int, required=True)
    parser.add_argument("--folders", type=int, default=0, help="default: one per 100 photos")
    parser.add_argument("--marks", type=int, default=10_000)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--batch", default=DEFAULT_BATCH)
    parser.add_argument("--no-estimate", action="store_true")
    parser.add_argument("--keep-output", action="store_true")
    args = parser.parse_args()
    folders = args.folders or max(1, args.photos // 100)
    make_tree(args.tree, args.photos, folders, args.marks)

    estimate_seconds(args.batch, args.tree)  # warms the file system's caches
    print(f"{args.photos:,} photos in {folders:,} folders:")
    for marks in sorted({0, args.marks}):
        runs = [first_grid(args.batch, args.tree, marks, args.keep_output) for _ in range(args.runs)]
        print(f"  {f'{marks:,} marks' if marks else 'no marks'}: "
              f"first grid {statistics.median(r[0] for r in runs):.2f} s, "
              f"peak RSS {statistics.median(r[1] for r in runs):.0f} MB", flush=True)
    if not args.no_estimate:
        seconds = statistics.median(estimate_seconds(args.batch, args.tree) for _ in range(args.runs))
        print(f"  --estimate: {seconds:.2f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
