#!/usr/bin/python3
"""How many grids the folders allow, in plain Python: the yardstick for
`quillmere-batch --estimate`, and a second opinion on its answer.

  * every folder of the input tree (os.walk, links to folders not followed)
    counts its image files: names ending in .png, .jpg, .jpeg or .webp in any
    case that are regular files (os.path.isfile); its capacity is count // per;
  * without a watermark folder the answer is the sum of the capacities;
  * with one, its direct subfolders holding at least one image are pools keyed
    by their lower-cased names; a folder whose lower-cased name has a pool counts
    min(capacity, pool size), and all other folders together count at most the
    number of top-level watermark images.

Prints "Max grids available: N" like quillmere-batch (N with thousands commas).

Usage: estimate_reference.py --input TREE [--per N] [--watermark DIR]
"""

import argparse
import os
import sys

ENDINGS = (".png", ".jpg", ".jpeg", ".webp")


def count_images(folder, names):
    return sum(1 for n in names if n.lower().endswith(ENDINGS) and os.path.isfile(os.path.join(folder, n)))


def estimate(tree, per, watermark=None):
    capacities = []  # (folder key, capacity)
    for folder, _, files in os.walk(tree):
        capacity = count_images(folder, files) // per
        if capacity:
            capacities.append((os.path.basename(folder).lower(), capacity))
    if not watermark or not os.path.isdir(watermark):
        return sum(c for _, c in capacities)

    top_level = 0
    pools = {}
    for name in os.listdir(watermark):
        path = os.path.join(watermark, name)
        if name.lower().endswith(ENDINGS) and os.path.isfile(path):
            top_level += 1
        elif os.path.isdir(path):
            size = count_images(path, os.listdir(path))
            if size:
                pools[name.lower()] = size
    matched = sum(min(c, pools[key]) for key, c in capacities if key in pools)
    unmatched = sum(c for key, c in capacities if key not in pools)
    return matched + min(unmatched, top_level)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--input", required=True)
    parser.add_argument("--per", type=int, default=2)
    parser.add_argument("--watermark")
    args = parser.parse_args()
    print(f"Max grids available: {estimate(args.input, args.per, args.watermark):,}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
