#!/usr/bin/python3
"""Times quillmere-batch on a job and on its base job in alternation, so that
the machine's drift (other guests, frequency changes) falls on both alike: a
job measured minutes after its base can differ by 10 % on its own on a shared
machine. Each round runs the two back to back, in the order base, variant,
then variant, base in the next round; each round gives one ratio, and the
median ratio is the figure.

Usage: paired.py --rounds N --json OUT --out DIR --base 'ARGS' --variant 'ARGS' BATCH
"""

import argparse
import json
import shlex
import shutil
import statistics
import subprocess
import time


def timed(commands, out):
    """Seconds from starting `commands` (argument lists, all at once) to the
    end of the last of them; the folder `out` is removed first."""
    shutil.rmtree(out, ignore_errors=True)
    started = time.perf_counter()
    processes = [subprocess.Popen(c, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) for c in commands]
    codes = [p.wait() for p in processes]
    elapsed = time.perf_counter() - started
    for command, code in zip(commands, codes):
        if code:
            raise subprocess.CalledProcessError(code, command)
    return elapsed


def alternated(run_base, run_variant, rounds):
    """The times of `rounds` rounds of the two, base first in even rounds and
    variant first in odd ones, after one untimed run of each (files in the
    page cache)."""
    run_base()
    run_variant()
    base, variant = [], []
    for round_ in range(rounds):
        if round_ % 2 == 0:
            base.append(run_base())
            variant.append(run_variant())
        else:
            variant.append(run_variant())
            base.append(run_base())
    return base, variant


def summary(base, variant):
    ratios = [v / b for v, b in zip(variant, base)]
    return {"base": base, "variant": variant, "ratios": ratios,
            "median_base": statistics.median(base), "median_variant": statistics.median(variant),
            "median_ratio": statistics.median(ratios)}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("batch")
    parser.add_argument("--rounds", type=int, required=True)
    parser.add_argument("--json", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--base", required=True)
    parser.add_argument("--variant", required=True)
    a = parser.parse_args()

    def run(args):
        return lambda: timed([[a.batch, *shlex.split(args), "--output", a.out]], a.out)

    result = summary(*alternated(run(a.base), run(a.variant), a.rounds))
    shutil.rmtree(a.out, ignore_errors=True)
    with open(a.json, "w") as f:
        json.dump(result, f, indent=1)
    print(f"base {result['median_base']:.2f} s, variant {result['median_variant']:.2f} s, "
          f"median ratio {result['median_ratio']:.3f} over {a.rounds} rounds")


if __name__ == "__main__":
    main()
