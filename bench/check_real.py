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

With --odd-photos, photos whose sides are not multiples of 8 (the last block
of a reduced decode partly outside the picture) also go into small cells, 50
to 300 px, in every fit mode. Each cell's photo is compared with the exact
cell (cell_reference.py: full decode, Lanczos3 to the size the fit scales the
photo to, its window), as are libvips' thumbnail and Pillow with draft() on
the same cut; each layout reports the lowest cell and the 5th percentile of
the three, and every cell must reach 46 dB.

Usage: check_real.py --photos DIR --batch PROGRAM --work DIR [--mark FILE] [--json FILE]
                     [--odd-photos DIR [--only-odd]]
(the small cells' figures go to FILE's name with -small.json)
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
import cell_reference  # noqa: E402
import gridplan  # noqa: E402
import pillow_plain  # noqa: E402
from check_outputs import match_cells, psnr, source_thumb  # noqa: E402

GRID_BAR = 50.0
CELL_BAR = 45.0
SMALL_CELL_BAR = 46.0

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


# per, canvas: cells of 50 x 50 to 300 x 300, filled in every fit mode.
SMALL_LAYOUTS = [
    (8, (200, 100)),   # 50 x 50
    (8, (400, 200)),   # 100 x 100
    (6, (300, 400)),   # 100 x 200
    (8, (600, 400)),   # 150 x 200
    (4, (512, 512)),   # 256 x 256
    (2, (300, 600)),   # 300 x 300
]


def groups(photos, per):
    """Every photo once, in groups of `per`, the last group topped up from the start."""
    count = -(-len(photos) // per)
    return [[photos[(g * per + k) % len(photos)] for k in range(per)] for g in range(count)]


def photo_folder(folder, group):
    """`folder`, emptied, holding links to the photos of `group` in order."""
    os.makedirs(folder, exist_ok=True)
    for old in os.listdir(folder):
        os.remove(os.path.join(folder, old))
    for k, photo in enumerate(group):
        os.symlink(photo, os.path.join(folder, f"{k}-{os.path.basename(photo)}"))
    return folder


def small_layouts(photos, work):
    """Each small layout in each fit: (name, per, size, fit, [(folder, group)]),
    one folder below `work` per group of photos."""
    for per, size in SMALL_LAYOUTS:
        for fit in cell_reference.FITS:
            name = f"{per}x{size[0]}x{size[1]}-{fit}"
            folders = [(photo_folder(os.path.join(work, "small", name, f"g{g:02d}"), group), group)
                       for g, group in enumerate(groups(photos, per))]
            yield name, per, size, fit, folders


def batch_command(batch, folder, per, size, fit, preview_png):
    return [batch, "--input", folder, "--per", str(per), "--size", f"{size[0]}x{size[1]}", "--gap", "0",
            "--bg", "white", "--fit", fit, "--preview", preview_png]


def run_batch(batch, folder, per, size, fit, preview_png):
    if os.path.exists(preview_png):
        os.remove(preview_png)
    subprocess.run(batch_command(batch, folder, per, size, fit, preview_png), check=True, stdout=subprocess.DEVNULL)
    with Image.open(preview_png) as im:
        return np.asarray(im.convert("RGB"))


def small_cells(photos, batch, work):
    """Every odd-sized photo in the small layouts, in every fit: the cells'
    PSNR, with the peers' on the same cut. Returns the rows and the lowest."""
    full = {}
    for p in photos:
        with Image.open(p) as im:
            full[p] = np.asarray(im.convert("RGB"))
    exact_cache = {}

    def exact_scaled(p, scaled):
        if (p, scaled) not in exact_cache:
            exact_cache[(p, scaled)] = cell_reference.exact_scaled(full[p], scaled)
        return exact_cache[(p, scaled)]

    rows = []
    for name, per, size, fit, folders in small_layouts(photos, work):
        geometry = gridplan.Geometry(size[0], size[1], per, 0)
        layout_rows = []
        for g, (folder, group) in enumerate(folders):
            preview = run_batch(batch, folder, per, size, fit, folder + ".png")
            places = {p: cell_reference.placement(full[p].shape[1::-1], geometry.cell, fit) for p in set(group)}
            exact = {p: exact_scaled(p, places[p][0]) for p in set(group)}
            for i in range(per):
                x0, y0 = geometry.origin(i)
                cw, ch = geometry.cell

                def ours_for(p):
                    scaled, window, (ox, oy) = places[p]
                    return preview[y0 + oy:y0 + oy + window[3], x0 + ox:x0 + ox + window[2]] \
                        if fit != "fill-smart" else preview[y0:y0 + ch, x0:x0 + cw]

                def window_for(p):
                    """The window of p's exact scaling that the cell would show: for a
                    smart fill, the one that matches best."""
                    window = places[p][1]
                    return cell_reference.best_window(ours_for(p), exact[p]) if fit == "fill-smart" else window

                def fits_shape(p):
                    return all(a <= b for a, b in zip(ours_for(p).shape[:2], exact[p].shape[:2])) \
                        if fit == "fill-smart" else \
                        ours_for(p).shape == cell_reference.window_of(exact[p], places[p][1]).shape

                windows = {p: window_for(p) for p in set(group) if fits_shape(p)}
                photo = max(windows, key=lambda p: psnr(ours_for(p), cell_reference.window_of(exact[p], windows[p])))
                ours = ours_for(photo)
                scaled, window = places[photo][0], windows[photo]
                reference = cell_reference.window_of(exact[photo], window)
                vips = cell_reference.window_of(cell_reference.vips_scaled(photo, scaled), window)
                draft = cell_reference.window_of(cell_reference.pillow_draft_scaled(photo, scaled), window)
                layout_rows.append({"layout": name, "group": g, "photo": os.path.basename(photo),
                                    "quillmere": psnr(ours, reference), "vips": psnr(vips, reference),
                                    "pillow_draft": psnr(draft, reference)})
        line = f"{name:24s} cell {geometry.cell[0]:3d}x{geometry.cell[1]:<3d}"
        for tool in ("quillmere", "vips", "pillow_draft"):
            values = sorted(r[tool] for r in layout_rows)
            line += f"  {tool} lowest {values[0]:5.1f} p5 {np.percentile(values, 5):5.1f}"
        for tool in ("vips", "pillow_draft"):
            behind = sum(1 for r in layout_rows if r["quillmere"] < r[tool] - 0.05)
            line += f"  behind {tool} {behind}/{len(layout_rows)}"
        print(line, flush=True)
        rows += layout_rows
    lowest = min(rows, key=lambda r: r["quillmere"])
    print(f"small cells: lowest {lowest['quillmere']:.1f} dB ({lowest['photo']} in {lowest['layout']})")
    return rows, lowest["quillmere"]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--photos", required=True)
    parser.add_argument("--batch", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--mark")
    parser.add_argument("--json")
    parser.add_argument("--odd-photos")
    parser.add_argument("--only-odd", action="store_true")
    args = parser.parse_args()

    small_failed = False
    if args.odd_photos:
        odd = sorted(glob.glob(os.path.join(os.path.abspath(args.odd_photos), "*.jpg")))
        small_rows, lowest_small = small_cells(odd, args.batch, args.work)
        small_failed = lowest_small < SMALL_CELL_BAR
        if small_failed:
            print(f"below the bar: every small cell must reach {SMALL_CELL_BAR:g} dB")
        if args.json:
            with open(os.path.splitext(args.json)[0] + "-small.json", "w") as f:
                json.dump(small_rows, f, indent=1)
        if args.only_odd:
            return 1 if small_failed else 0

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
            folder = photo_folder(os.path.join(args.work, name, f"g{g:02d}"), group)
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
    return 1 if failed or small_failed else 0


if __name__ == "__main__":
    sys.exit(main())
