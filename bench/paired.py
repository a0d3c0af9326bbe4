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


def timed_run(batch, args, out):
    shutil.rmtree(out, ignore_errors=True)
    started = time.perf_counter()
    subprocess.run([batch, *shlex.split(args), "--output", out], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - started


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("batch")
    parser.add_argument("--rounds", type=int, required=True)
    parser.add_argument("--json", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--base", required=True)
    parser.add_argument("--variant", required=True)
    a = parser.parse_args()

    timed_run(a.batch, a.base, a.out)  # warm-up: files in the page cache
    timed_run(a.batch, a.variant, a.out)
    base, variant = [], []
    for round_ in range(a.rounds):
        if round_ % 2 == 0:
            base.append(timed_run(a.batch, a.base, a.out))
            variant.append(timed_run(a.batch, a.variant, a.out))
        else:
            variant.append(timed_run(a.batch, a.variant, a.out))
            base.append(timed_run(a.batch, a.base, a.out))
    shutil.rmtree(a.out, ignore_errors=True)
    ratios = [v / b for v, b in zip(variant, base)]
    result = {"base": base, "variant": variant, "ratios": ratios,
              "median_base": statistics.median(base), "median_variant": statistics.median(variant),
              "median_ratio": statistics.median(ratios)}
    with open(a.json, "w") as f:
        json.dump(result, f, indent=1)
    print(f"base {result['median_base']:.2f} s, variant {result['median_variant']:.2f} s, "
          f"median ratio {result['median_ratio']:.3f} over {a.rounds} rounds")


if __name__ == "__main__":
    main()
