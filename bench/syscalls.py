#!/usr/bin/python3
"""Counts the system calls of quillmere-batch on a job cut to a few grids,
under `strace -f -c` (every thread), twice: with --requested set to the
smaller and to the larger of two grid counts. The difference between the two
runs, divided by the difference in grids, is what each grid costs; what is
left of the smaller run is what the job costs once (start-up, planning, the
threads it starts at first). Thread creations are the clone and clone3 calls.

Usage: syscalls.py BATCH --args 'JOB ARGS' --grids 10,40 --out DIR --json FILE
"""

import argparse
import json
import os
import shlex
import shutil
import subprocess
import sys

# The calls reported, and those counted under each.
COUNTED = {"futex": ("futex",), "threads": ("clone", "clone3"), "madvise": ("madvise",)}


def call_counts(summary):
    """{syscall: calls} from the table `strace -c` writes."""
    counts = {}
    for line in summary.splitlines():
        fields = line.split()
        # "% time  seconds  usecs/call  calls  [errors]  syscall"; the errors column may be blank.
        if len(fields) in (5, 6) and fields[3].isdigit() and fields[-1] != "total":
            counts[fields[-1]] = int(fields[3])
    return counts


def per_grid_and_job(small, large):
    """(per grid, per job) from two (grids, calls) runs: the slope and what
    the slope leaves of the smaller run."""
    (g1, c1), (g2, c2) = small, large
    per_grid = (c2 - c1) / (g2 - g1)
    return per_grid, c1 - per_grid * g1


def traced(batch, args, grids, out, summary_file):
    """The calls counted for one run of `grids` grids, and the grids it saved."""
    shutil.rmtree(out, ignore_errors=True)
    subprocess.run(["strace", "-f", "-c", "-o", summary_file, batch, *args, "--requested", str(grids),
                    "--output", out], check=True, stdout=subprocess.DEVNULL)
    saved = sum(len(names) for _, _, names in os.walk(out))
    counts = call_counts(open(summary_file).read())
    return saved, {name: sum(counts.get(c, 0) for c in calls) for name, calls in COUNTED.items()}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("batch")
    parser.add_argument("--args", required=True)
    parser.add_argument("--grids", default="10,40")
    parser.add_argument("--out", required=True)
    parser.add_argument("--json", required=True)
    a = parser.parse_args()

    small, large = (int(v) for v in a.grids.split(","))
    runs = [traced(a.batch, shlex.split(a.args), n, a.out, f"{a.json}.{n}.txt") for n in (small, large)]
    shutil.rmtree(a.out, ignore_errors=True)
    result = {"runs": [{"grids": g, "calls": c} for g, c in runs]}
    for name in COUNTED:
        per_grid, per_job = per_grid_and_job(*((g, c[name]) for g, c in runs))
        result[name] = {"per_grid": per_grid, "per_job": per_job}
    with open(a.json, "w") as f:
        json.dump(result, f, indent=1)
    print(", ".join(f"{name} {result[name]['per_grid']:.1f} per grid + {result[name]['per_job']:.0f} per job"
                    for name in COUNTED))
    return 0


if __name__ == "__main__":
    sys.exit(main())
