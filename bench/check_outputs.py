#!/usr/bin/python3
"""Checks one tool's output of one benchmark job and measures its fidelity.

  * count: every folder of the job holds as many .jpg files as the plan says;
  * size: every file decodes to the expected pixel size (canvas x upscale);
  * PSNR: each file against a lossless reference made by plain Pillow (the grid
    before JPEG encoding), for the whole grid and for each cell alone.

Peers follow the plan (images in name order, grid n = reference n), so their
file n is compared with peers/pillow_plain.py's PNG n (--ref DIR).

quillmere-batch shuffles images and watermarks (--shuffled, with its stdout as
--log). For each of its cells the source is found by comparing a 24 x 24
reduction of the cell with reductions of every candidate photo of that folder,
each prepared as the job prepares a cell (turned upright, converted to sRGB and
cut to the cell's centre when the job asks for it);
the reference grid is then rebuilt with Pillow from those sources, the
watermark its log names for the file and the job's geometry, and compared the
same way. The check also reports a photo or watermark used twice.

Usage: check_outputs.py JOB-OPTIONS --output OUT --json FILE
                        (--ref DIR | --shuffled --log FILE) [--no-psnr]
"""

import argparse
import json
import math
import os
import re
import sys
from functools import partial
from multiprocessing import Pool

import numpy as np
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "peers"))
import gridplan  # noqa: E402
import pillow_plain  # noqa: E402

THUMB = (24, 24)
SAVED = re.compile(r"Saved: (.*?)(?:  \|  WM: (.*))?$")


def psnr(a, b):
    mse = np.mean((a.astype(np.float32) - b.astype(np.float32)) ** 2)
    return 99.0 if mse == 0 else min(99.0, 10 * math.log10(255.0 ** 2 / mse))


def thumb(image):
    return np.asarray(image.convert("RGB").resize(THUMB, Image.BOX), dtype=np.float32)


def source_thumb(path, cell=None, work=gridplan.CellWork()):
    """The candidate as the job would show it in a cell, reduced to THUMB."""
    with Image.open(path) as im:
        photo = pillow_plain.prepared(im, work, draft_cell=(THUMB[0] * 8, THUMB[1] * 8))
    box = gridplan.fill_box(photo.size, cell) if work.fit == "fill" else None
    return np.asarray(photo.resize(THUMB, Image.BOX, box=box), dtype=np.float32)


def match_cells(grid, candidates, thumbs, geometry, mark):
    """The source photo of each cell of `grid` among `candidates` (with their
    thumbnails in `thumbs`), and how clearly each won: the runner-up's error
    over the winner's."""
    overlay = None
    if mark:
        with Image.open(mark) as m:
            overlay = m.convert("RGBA").resize((geometry.width, geometry.height), Image.LANCZOS)
    sources, margins = [], []
    for i in range(geometry.per):
        cell = thumb(grid.crop(geometry.out_cell_box(i)))
        cover, alpha = 0.0, 0.0
        if overlay is not None:
            # The watermark's share of this cell, laid over every candidate alike.
            (x, y), (cw, ch) = geometry.origin(i), geometry.cell
            part = np.asarray(overlay.crop((x, y, x + cw, y + ch)).resize(THUMB, Image.BOX), dtype=np.float32)
            alpha = part[..., 3:] / 255.0
            cover = part[..., :3] * alpha
        errors = sorted((float(np.mean((cell - (thumbs[c] * (1 - alpha) + cover)) ** 2)), c) for c in candidates)
        sources.append(errors[0][1])
        margins.append(errors[1][0] / max(errors[0][0], 1e-6) if len(errors) > 1 else float("inf"))
    return sources, margins


def measure(out_arr, ref_arr, geometry):
    cells = []
    for i in range(geometry.per):
        l, t, r, b = geometry.out_cell_box(i)
        cells.append(psnr(out_arr[t:b, l:r], ref_arr[t:b, l:r]))
    return psnr(out_arr, ref_arr), cells


def load(path):
    with Image.open(path) as im:
        return im.size, np.asarray(im.convert("RGB"))


# Work done in pool processes ------------------------------------------------

_ctx = {}


def _init(ctx):
    _ctx.update(ctx)


def check_peer_file(item):
    out_path, ref_path = item
    geometry = _ctx["geometry"]
    size, out_arr = load(out_path)
    if size != geometry.out_size or not ref_path:
        return {"file": out_path, "size": size}
    _, ref_arr = load(ref_path)
    grid, cells = measure(out_arr, ref_arr, geometry)
    return {"file": out_path, "size": size, "grid_psnr": grid, "cell_psnr": cells}


def check_shuffled_file(item):
    out_path, candidates, mark = item
    geometry, background, work, thumbs = _ctx["geometry"], _ctx["background"], _ctx["work"], _ctx["thumbs"]
    size, out_arr = load(out_path)
    result = {"file": out_path, "size": size, "watermark": mark}
    if size != geometry.out_size:
        return result
    sources, margins = match_cells(Image.fromarray(out_arr), candidates, thumbs, geometry, mark)
    ref = pillow_plain.compose(sources, mark, geometry, background, work)
    grid, cells = measure(out_arr, np.asarray(ref), geometry)
    result.update(sources=sources, match_margin=min(margins), grid_psnr=grid, cell_psnr=cells)
    return result


# ---------------------------------------------------------------------------

def read_log(path):
    """quillmere-batch's stdout: saved file -> watermark (or None)."""
    saved = {}
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            m = SAVED.search(line.rstrip("\n"))
            if m:
                saved[os.path.realpath(m.group(1))] = m.group(2)
    return saved


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    gridplan.add_options(parser)
    parser.add_argument("--json", required=True)
    parser.add_argument("--tool", default="")
    parser.add_argument("--ref")
    parser.add_argument("--shuffled", action="store_true")
    parser.add_argument("--log")
    parser.add_argument("--no-psnr", action="store_true")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    args = parser.parse_args()

    plan = gridplan.make_plan(args)
    geometry = plan.geometry
    out_root = os.path.join(args.output, os.path.basename(os.path.normpath(args.input)))
    problems = []

    expected = {}
    for task in plan.tasks:
        expected[task.folder] = expected.get(task.folder, 0) + 1
    found = {}
    for path, _, names in os.walk(out_root):
        rel = os.path.relpath(path, out_root)
        rel = "" if rel == "." else rel
        files = sorted(os.path.join(path, n) for n in names if n.lower().endswith(".jpg"))
        if files:
            found[rel] = files
        others = [n for n in names if not n.lower().endswith(".jpg")]
        if others:
            problems.append(f"{len(others)} other file(s) in {path}, e.g. {others[0]}")
    for rel in sorted(set(expected) | set(found)):
        if expected.get(rel, 0) != len(found.get(rel, [])):
            problems.append(f"folder '{rel or '.'}': {len(found.get(rel, []))} files, expected {expected.get(rel, 0)}")
    if not args.shuffled:
        missing = [t.output for t in plan.tasks if not os.path.isfile(t.output)]
        if missing:
            problems.append(f"{len(missing)} planned file(s) missing, e.g. {missing[0]}")

    files = [f for rel in sorted(found) for f in found[rel]]
    results = []
    if args.shuffled:
        log = read_log(args.log) if args.log else {}
        items, thumbs = [], {}
        for rel in sorted(found):
            candidates = plan.folders.get(rel, [])
            for f in found[rel]:
                real = os.path.realpath(f)
                if real not in log:
                    problems.append(f"{f} is not in the log")
                items.append((f, candidates, log.get(real)))
        if not args.no_psnr:
            needed = sorted({c for _, cands, _ in items for c in cands})
            with Pool(args.jobs) as pool:
                prepare = partial(source_thumb, cell=geometry.cell, work=plan.work)
                thumbs = dict(zip(needed, pool.map(prepare, needed, chunksize=4)))
            ctx = {"geometry": geometry, "background": plan.background, "work": plan.work, "thumbs": thumbs}
            with Pool(args.jobs, initializer=_init, initargs=(ctx,)) as pool:
                results = pool.map(check_shuffled_file, items, chunksize=1)
            used = [s for r in results for s in r.get("sources", [])]
            twice = len(used) - len(set(used))
            if twice:
                problems.append(f"{twice} cell(s) show a photo already used in another cell of the job")
            weak = [r for r in results if r.get("match_margin", float("inf")) < 2.0]
            if weak:
                problems.append(f"{len(weak)} grid(s) with a cell whose source is not clearly identified")
        else:
            results = [{"file": f, "size": load(f)[0]} for f, _, _ in items]
        marks = [m for _, _, m in items if m]
        if args.watermark:
            if len(marks) != len(items):
                problems.append(f"{len(items) - len(marks)} file(s) without a watermark in the log")
            if len(set(marks)) != len(marks):
                problems.append(f"{len(marks) - len(set(marks))} watermark(s) used by more than one grid")
    else:
        by_output = {os.path.realpath(t.output): t for t in plan.tasks}
        items = []
        for f in files:
            ref = None
            if args.ref and not args.no_psnr and os.path.realpath(f) in by_output:
                rel = os.path.relpath(f, args.output)
                ref = os.path.join(args.ref, os.path.splitext(rel)[0] + ".png")
                if not os.path.isfile(ref):
                    problems.append(f"no reference {ref}")
                    ref = None
            items.append((f, ref))
        with Pool(args.jobs, initializer=_init, initargs=({"geometry": geometry},)) as pool:
            results = pool.map(check_peer_file, items, chunksize=1)

    wrong = [r for r in results if tuple(r["size"]) != geometry.out_size]
    if wrong:
        problems.append(f"{len(wrong)} file(s) of the wrong size, e.g. {wrong[0]['file']} is "
                        f"{wrong[0]['size'][0]}x{wrong[0]['size'][1]}, expected {geometry.out_size[0]}x{geometry.out_size[1]}")
    grid_psnr = [r["grid_psnr"] for r in results if "grid_psnr" in r]
    cell_psnr = [c for r in results for c in r.get("cell_psnr", [])]
    summary = {
        "tool": args.tool,
        "expected_files": len(plan.tasks),
        "found_files": len(files),
        "size": f"{geometry.out_size[0]}x{geometry.out_size[1]}",
        "wrong_size": len(wrong),
        "min_grid_psnr": min(grid_psnr) if grid_psnr else None,
        "mean_grid_psnr": float(np.mean(grid_psnr)) if grid_psnr else None,
        "min_cell_psnr": min(cell_psnr) if cell_psnr else None,
        "problems": problems,
        "files": results,
    }
    with open(args.json, "w") as f:
        json.dump(summary, f, indent=1)
    fmt = lambda v: "n/a" if v is None else f"{v:.2f} dB"  # noqa: E731
    print(f"{args.tool or 'check'}: {len(files)}/{len(plan.tasks)} files, {len(wrong)} of the wrong size, "
          f"lowest PSNR grid {fmt(summary['min_grid_psnr'])}, cell {fmt(summary['min_cell_psnr'])}")
    for p in problems:
        print(f"  problem: {p}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
