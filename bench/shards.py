#!/usr/bin/python3
"""Times a job made by N shards side by side on this machine (`--shard K/N`,
one process each, all with the same seed and one shared output folder)
against the same job made by one process with that seed, in alternation as
paired.py times two jobs, and checks that the shards together wrote exactly
the files of the single run, byte for byte.

Usage: shards.py BATCH --args 'JOB ARGS' --shards N --seed S --rounds R --out DIR --json FILE
"""

import argparse
import filecmp
import json
import os
import shlex
import shutil
import sys

import paired


def files_below(root):
    """Every file below `root`, by its path relative to it."""
    found = set()
    for path, _, names in os.walk(root):
        found.update(os.path.relpath(os.path.join(path, n), root) for n in names)
    return found


def differences(single, sharded):
    """How the files below `sharded` differ from those below `single`: the
    names only one side has, and the names whose bytes differ."""
    a, b = files_below(single), files_below(sharded)
    changed = sorted(n for n in a & b if not filecmp.cmp(os.path.join(single, n), os.path.join(sharded, n),
                                                         shallow=False))
    return {"only_single": sorted(a - b), "only_shards": sorted(b - a), "different": changed}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("batch")
    parser.add_argument("--args", required=True)
    parser.add_argument("--shards", type=int, default=2)
    parser.add_argument("--seed", default="20240611")
    parser.add_argument("--rounds", type=int, required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--json", required=True)
    a = parser.parse_args()

    job = [a.batch, *shlex.split(a.args), "--seed", a.seed]
    single_out, shards_out = os.path.join(a.out, "single"), os.path.join(a.out, "shards")
    single = [job + ["--output", single_out]]
    shards = [job + ["--shard", f"{k}/{a.shards}", "--output", shards_out] for k in range(1, a.shards + 1)]
    result = paired.summary(*paired.alternated(lambda: paired.timed(single, single_out),
                                               lambda: paired.timed(shards, shards_out), a.rounds))
    # Each folder holds what its last timed run wrote.
    diff = differences(single_out, shards_out)
    result.update(shards=a.shards, seed=a.seed, files=len(files_below(single_out)), **diff,
                  identical=not any(diff.values()))
    shutil.rmtree(a.out, ignore_errors=True)
    with open(a.json, "w") as f:
        json.dump(result, f, indent=1)
    print(f"one process {result['median_base']:.2f} s, {a.shards} shards {result['median_variant']:.2f} s, "
          f"median ratio {result['median_ratio']:.3f} over {a.rounds} rounds; {result['files']} files, "
          + ("the same bytes" if result["identical"] else
             f"DIFFERENT: {len(diff['only_single'])} only in the single run, {len(diff['only_shards'])} only "
             f"from the shards, {len(diff['different'])} with other bytes"))
    return 0 if result["identical"] else 1


if __name__ == "__main__":
    sys.exit(main())
