#!/usr/bin/python3
"""Fidelity of quillmere-batch on real photographs.

Each layout below is made from groups of real photos, one folder per group
holding exactly one grid's worth, so `--preview` shows every photo of the
folder. Each preview (the grid before JPEG encoding) is compared with the grid
made from full-size decodes and Lanczos by plain Pillow: each cell is matched
to its source, the reference is built in that order with the same watermark,
and PSNR is measured over the whole grid and over every cell.

What the engine saves on decoding (reduced-scale JPEG decoding) must stay
invisible here: every grid at least 50 dB and every cell at least 45 dB.

Usage: check_real.py --photos DIR --batch PROGRAM --work DIR [--mark FILE] [--json FILE]
"""

import argparse
import glob
import json
import os
import shutil
import subprocess
import sys

import numpy as np
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "peers"))
sys.path.insert(0, HERE)
import gridplan  # noqa: E402
import pillow_plain  # noqa: E402
from check_outputs import match_cells, psnr, source_thumb  # noqa: E402

GRID_BAR = 50.0
CELL_BAR = 45.0

# per, canvas, gap, upscale, watermark: the window's canvas sizes and layouts,
# and the benchmark's jobs.
LAYOUTS = [
    (2, (600, 1200), 0, 1.0, False),
    (4, (600, 1200), 0, 1.0, False),
    (6, (600, 1200), 40, 1.0, False),
    (8, (600, 1200), 0, 1.0, False),
    (2, (800, 1200), 0, 1.0, False),
    (6, (800, 1200), 0, 1.0, False),
    (4, (1000, 1500), 10, 1.0, False),
    (2, (1080, 1920), 0, 1.0, False),
    (4, (1080, 1920), 10, 1.0, True),
    (6, (1080, 1920), 40, 1.0, False),
    (8, (1080, 1920), 5, 1.0, False),
    (2, (600, 1200), 0, 2.0, False),
]


def groups(photos, per):
    """Every photo once, in groups of `per`, the last group topped up from the start."""
    count = -(-len(photos) // per)
    return [[photos[(g * per + k) % len(photos)] for k in range(per)] for g in range(count)]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--photos", required=True)
    parser.add_argument("--batch", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--mark")
    parser.add_argument("--json")
    args = parser.parse_args()

    photos = sorted(glob.glob(os.path.join(os.path.abspath(args.photos), "*.jpg")))
    if len(photos) < 8:
        print(f"check_real: need at least 8 photos in {args.photos}", file=sys.stderr)
        return 2
    thumbs = {p: source_thumb(p) for p in photos}
    if args.mark:
        # A watermark folder of this one mark, so the preview's mark is known.
        marks = os.path.join(args.work, "mark")
        os.makedirs(marks, exist_ok=True)
        for old in os.listdir(marks):
            os.remove(os.path.join(marks, old))
        args.mark = shutil.copy(args.mark, marks)
    results = []
    for per, (width, height), gap, upscale, marked in LAYOUTS:
        geometry = gridplan.Geometry(width, height, per, gap, upscale)
        mark = args.mark if marked else None
        name = f"{per}x{width}x{height}g{gap}u{upscale:g}{'w' if mark else ''}"
        for g, group in enumerate(groups(photos, per)):
            folder = os.path.join(args.work, name, f"g{g:02d}")
            os.makedirs(folder, exist_ok=True)
            for old in os.listdir(folder):
                os.remove(os.path.join(folder, old))
            for k, photo in enumerate(group):
                os.symlink(photo, os.path.join(folder, f"{k}-{os.path.basename(photo)}"))
            preview_png = folder + ".png"
            if os.path.exists(preview_png):
                os.remove(preview_png)
            command = [args.batch, "--input", folder, "--per", str(per), "--size", f"{width}x{height}",
                       "--gap", str(gap), "--upscale", str(upscale), "--bg", "white", "--preview", preview_png]
            if mark:
                command += ["--watermark", os.path.dirname(mark)]
            subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
            if not os.path.exists(preview_png):
                print(f"check_real: no preview for {folder}", file=sys.stderr)
                return 1
            with Image.open(preview_png) as im:
                preview = im.convert("RGB")
            sources, _ = match_cells(preview, group, thumbs, geometry, mark)
            reference = np.asarray(pillow_plain.compose(sources, mark, geometry, "white"))
            out = np.asarray(preview)
            cells = []
            for i in range(per):
                left, top, right, bottom = geometry.out_cell_box(i)
                cells.append((psnr(out[top:bottom, left:right], reference[top:bottom, left:right]),
                              os.path.basename(sources[i])))
            results.append({"layout": name, "group": g, "grid_psnr": psnr(out, reference),
                            "cells": [{"photo": p, "psnr": v} for v, p in cells]})
        worst_grid = min(r["grid_psnr"] for r in results if r["layout"] == name)
        worst_cell = min(c["psnr"] for r in results if r["layout"] == name for c in r["cells"])
        print(f"{name:22s} lowest grid {worst_grid:5.1f} dB, lowest cell {worst_cell:5.1f} dB", flush=True)

    lowest_grid = min(results, key=lambda r: r["grid_psnr"])
    lowest_cell = min(((c["psnr"], c["photo"], r["layout"]) for r in results for c in r["cells"]))
    print(f"lowest grid: {lowest_grid['grid_psnr']:.1f} dB ({lowest_grid['layout']} group {lowest_grid['group']}); "
          f"lowest cell: {lowest_cell[0]:.1f} dB ({lowest_cell[1]} in {lowest_cell[2]})")
    if args.json:
        with open(args.json, "w") as f:
            json.dump(results, f, indent=1)
    failed = lowest_grid["grid_psnr"] < GRID_BAR or lowest_cell[0] < CELL_BAR
    if failed:
        print(f"below the bar: every grid must reach {GRID_BAR:g} dB and every cell {CELL_BAR:g} dB")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
