#!/usr/bin/python3
"""Times two builds of quillmere-batch on the same small cells in alternation:
what a change to the decoding (its scales, say) costs per cell.

Each run makes every small layout of check_real.py, in every fit, from the
odd-sized photos, one preview grid per group of photos, as check_real.py
does; each round runs build A and build B back to back (A first in even
rounds, B first in odd ones, after an untimed run of each). Per layout it
reports the medians of wall and CPU time per cell (the CPU time of the batch
processes, on all their threads) and the median of the rounds' ratios B / A.

Usage: paired_builds.py --a BATCH --b BATCH --odd-photos DIR --work DIR [--rounds N] [--json FILE]
"""

import argparse
import glob
import json
import os
import resource
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import check_real  # noqa: E402
import paired  # noqa: E402


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def run_layouts(batch, layouts):
    """{layout: (wall seconds, CPU seconds)} of `batch` making every layout's grids."""
    times = {}
    for name, per, size, fit, folders in layouts:
        wall, cpu = time.perf_counter(), children_cpu()
        for folder, _ in folders:
            subprocess.run(check_real.batch_command(batch, folder, per, size, fit, folder + ".png"), check=True,
                           stdout=subprocess.DEVNULL)
        times[name] = (time.perf_counter() - wall, children_cpu() - cpu)
    return times


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--a", required=True)
    parser.add_argument("--b", required=True)
    parser.add_argument("--odd-photos", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--json")
    args = parser.parse_args()

    photos = sorted(glob.glob(os.path.join(os.path.abspath(args.odd_photos), "*.jpg")))
    layouts = list(check_real.small_layouts(photos, args.work))
    cells = {name: per * len(folders) for name, per, _, _, folders in layouts}
    runs_a, runs_b = paired.alternated(lambda: run_layouts(args.a, layouts), lambda: run_layouts(args.b, layouts),
                                       args.rounds)
    result = {}
    print(f"{'layout':24s} {'cells':>5}   ms per cell: wall A, B, B/A;  CPU A, B, B/A")
    for name in cells:
        row = {}
        for kind, index in (("wall", 0), ("cpu", 1)):
            per_cell = [[run[name][index] * 1000 / cells[name] for run in runs] for runs in (runs_a, runs_b)]
            row[kind] = paired.summary(*per_cell)
        result[name] = row
        print(f"{name:24s} {cells[name]:5d}   " + ";  ".join(
            f"{row[k]['median_base']:6.1f} {row[k]['median_variant']:6.1f} {row[k]['median_ratio']:6.3f}"
            for k in ("wall", "cpu")))
    for kind, index in (("wall", 0), ("cpu", 1)):
        totals = [[sum(run[n][index] for n in cells) for run in runs] for runs in (runs_a, runs_b)]
        whole = paired.summary(*totals)
        result[f"all-{kind}"] = whole
        print(f"all layouts, {kind}: A {whole['median_base']:.2f} s, B {whole['median_variant']:.2f} s, "
              f"median ratio B/A {whole['median_ratio']:.3f} over {args.rounds} rounds")
    if args.json:
        with open(args.json, "w") as f:
            json.dump(result, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
