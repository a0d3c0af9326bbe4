#!/usr/bin/python3
"""The plan at scale: on generated trees of 200,000 photos in 2,000 folders
and 1,000,000 photos in 10,000 folders (make_scale_tree.py: hard links of one
small JPEG, made once under --work and kept), the time from starting
quillmere-batch to its first saved grid and its peak RSS, without and with a
watermark folder of 10,000 top-level marks; then `--estimate` on the same
trees, with hyperfine.

Each run is `quillmere-batch --per 2 --size 200x400` under GNU time -v. As
soon as its first "Saved" line arrives on the pipe, the run is sent a Ctrl+C
(SIGINT to its process group; GNU time ignores it) and ends after the grid in
progress, so the peak RSS is that of the plan and the first grids, and a run
takes little longer than its plan.

Usage: scale.py BATCH --work DIR --json FILE [--runs N] [--warmup N] [--photos 200000,1000000]
"""

import argparse
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import time

import make_scale_tree
from report import read_time_v

# photos: (folders, goal for the peak RSS in MB, goal for the first grid in seconds)
TREES = {200_000: (2_000, 80, 1.0), 1_000_000: (10_000, 250, 4.0)}
MARKS = 10_000
GRID = ["--per", "2", "--size", "200x400", "--seed", "1"]


def first_grid(batch, tree, marks, out, time_file):
    """(seconds to the first saved grid or None, peak RSS in MB) of one run."""
    shutil.rmtree(out, ignore_errors=True)
    command = ["/usr/bin/time", "-v", "-o", time_file, batch, "--input", tree, "--output", out, *GRID]
    if marks:
        command += ["--watermark", marks]
    started = time.perf_counter()
    run = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, start_new_session=True)
    first = None
    for line in run.stdout:
        if b"Saved: " in line:
            first = time.perf_counter() - started
            os.killpg(run.pid, signal.SIGINT)
            break
    run.stdout.read()
    run.wait()
    shutil.rmtree(out, ignore_errors=True)
    return first, read_time_v(time_file)[1]


def estimate_times(batch, cases, runs, warmup, work):
    """hyperfine's results for --estimate on every (tree, marks) case, and the answers."""
    commands, answers = [], {}
    for name, tree, marks in cases:
        command = [batch, "--estimate", "--input", tree, "--per", "2"] + (["--watermark", marks] if marks else [])
        answers[name] = subprocess.run(command, capture_output=True, text=True, check=True).stdout.strip()
        commands += ["-n", name, " ".join(command)]
    export = os.path.join(work, "estimate.hyperfine.json")
    subprocess.run(["hyperfine", "--warmup", str(warmup), "--runs", str(runs), "--style", "basic",
                    "--export-json", export, *commands], check=True)
    results = json.load(open(export))["results"]
    return [{"case": r["command"], "median_s": r["median"], "times": r["times"], "answer": answers[r["command"]]}
            for r in results]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("batch")
    parser.add_argument("--work", required=True)
    parser.add_argument("--json", required=True)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--warmup", type=int, default=1)
    parser.add_argument("--photos", default=",".join(str(n) for n in TREES))
    a = parser.parse_args()

    os.makedirs(a.work, exist_ok=True)
    marks = os.path.join(a.work, f"marks-{MARKS}")
    make_scale_tree.make_mark_folder(marks, MARKS)
    results, estimate_cases = [], []
    for photos in (int(n) for n in a.photos.split(",")):
        folders, goal_mb, goal_s = TREES[photos]
        tree = os.path.join(a.work, f"tree-{photos}")
        started = time.perf_counter()
        if make_scale_tree.make_photo_tree(tree, photos, folders):
            print(f"made {tree} in {time.perf_counter() - started:.0f} s")
        for with_marks in (None, marks):
            name = f"{photos:,} photos" + (f", {MARKS:,} marks" if with_marks else "")
            runs = [first_grid(a.batch, tree, with_marks, os.path.join(a.work, "out"), os.path.join(a.work, "time.txt"))
                    for _ in range(a.warmup + a.runs)][a.warmup:]
            seconds = [s for s, _ in runs]
            case = {"case": name, "photos": photos, "folders": folders, "marks": MARKS if with_marks else 0,
                    "first_grid_s": seconds, "peak_rss_mb": [m for _, m in runs], "goal_mb": goal_mb, "goal_s": goal_s}
            results.append(case)
            shown = "no grid saved" if None in seconds else f"first grid after {statistics.median(seconds):.2f} s"
            print(f"{name}: {shown}, peak RSS {max(case['peak_rss_mb']):.0f} MB "
                  f"(goals {goal_s:g} s, {goal_mb} MB)")
            estimate_cases.append((name, tree, with_marks))
    estimates = estimate_times(a.batch, estimate_cases, a.runs, a.warmup, a.work)
    with open(a.json, "w") as f:
        json.dump({"first_grid": results, "estimate": estimates}, f, indent=1)
    return 0 if all(None not in c["first_grid_s"] for c in results) else 1


if __name__ == "__main__":
    sys.exit(main())
