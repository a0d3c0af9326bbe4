#!/usr/bin/python3
"""Grid collages with Pillow as pillow_plain.py makes them, in two processes:
a multiprocessing.Pool(2) over the grids, each worker composing and saving
whole grids (Lanczos, JPEG quality 95 without chroma subsampling), as a user
with two cores would first speed up a plain script.

Usage: pillow_pool.py --input DIR --output DIR [pillow_plain.py's options but --ref-png]
"""

import argparse
import os
import sys
from multiprocessing import Pool

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gridplan  # noqa: E402
import pillow_plain  # noqa: E402

PROCESSES = 2

_plan = None


def _init(plan):
    global _plan
    _plan = plan


def _make(task):
    return pillow_plain.make_grid_file(task, _plan)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    gridplan.add_options(parser)
    plan = gridplan.make_plan(parser.parse_args())
    with Pool(PROCESSES, initializer=_init, initargs=(plan,)) as pool:
        pillow_plain.report(pool.imap(_make, plan.tasks), len(plan.tasks))
    return 0


if __name__ == "__main__":
    sys.exit(main())
