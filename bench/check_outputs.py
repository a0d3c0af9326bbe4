#!/usr/bin/python3
"""Checks one tool's output of one benchmark job and measures its fidelity.

  * count: every folder of the job holds as many .jpg files (.webp with
    --format webp) as the plan says;
  * size: every file decodes to the expected pixel size (canvas x upscale);
  * PSNR: each file against a lossless reference made by plain Pillow (the grid
    before encoding), for the whole grid and for each cell alone; WebP files
    must score at least PSNR_FLOOR (WebP always halves the chroma resolution,
    so it loses more than JPEG at 4:4:4);
  * bytes: with --max-kb N, every file at most N * 1000 bytes, or named in a
    "Too large" line of the tool's log (--log).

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

A text mark (--mark-text) is left out of the PSNR: each tool draws text with
its own renderer, hinting and outline, so its pixels cannot match Pillow's.
The box Pillow's text takes, grown by a quarter of the text's height (at least
4 pixels) on every side, is masked out of every grid and cell; the marks' images are compared as the
rest of the grid is.

Usage: check_outputs.py JOB-OPTIONS --output OUT --json FILE
                        (--ref DIR | --shuffled) [--log FILE] [--no-psnr]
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
TOO_LARGE = re.compile(r"Too large: (.*?) does not fit in ")
# The lowest whole-grid PSNR a format's loss leaves on this corpus, with room
# to spare: plain Pillow's own WebP at quality 85 scores about 37 dB on J2.
PSNR_FLOOR = {"webp": 33.0}


def psnr(a, b, keep=None):
    """PSNR of `a` against `b`, over the pixels where `keep` is true (all without it)."""
    errors = (a.astype(np.float32) - b.astype(np.float32)) ** 2
    mse = np.mean(errors if keep is None else errors[keep])
    return 99.0 if mse == 0 else min(99.0, 10 * math.log10(255.0 ** 2 / mse))


def thumb(image):
    return np.asarray(image.convert("RGB").resize(THUMB, Image.BOX), dtype=np.float32)


def source_thumb(path, cell=None, work=gridplan.CellWork()):
    """The candidate as the job would show it in a cell, reduced to THUMB."""
    with Image.open(path) as im:
        photo = pillow_plain.prepared(im, work, draft_cell=(THUMB[0] * 8, THUMB[1] * 8))
    box = gridplan.fill_box(photo.size, cell) if work.fit == "fill" else None
    return np.asarray(photo.resize(THUMB, Image.BOX, box=box), dtype=np.float32)


def match_cells(grid, candidates, thumbs, geometry, mark, style=gridplan.MarkStyle()):
    """The source photo of each cell of `grid` among `candidates` (with their
    thumbnails in `thumbs`), and how clearly each won: the runner-up's error
    over the winner's."""
    overlay = None
    if mark:
        layer, places = pillow_plain.placed_mark(mark, geometry, style)
        overlay = Image.new("RGBA", (geometry.width, geometry.height), (0, 0, 0, 0))
        for place in places:
            overlay.paste(layer, place)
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


def text_mask(number, geometry, mark, text):
    """Where the PSNR looks on grid `number`: everywhere but around its text mark (None: everywhere)."""
    if not text.text or text.opacity == 0:
        return None
    height, _, boxes = pillow_plain.text_places(gridplan.filled_text(text.text, number), geometry.out_size,
                                                geometry, mark, text)
    keep = np.ones(geometry.out_size[::-1], dtype=bool)
    slack = max(4, height // 4)
    for x, y, w, h in boxes:
        keep[max(0, y - slack):y + h + slack, max(0, x - slack):x + w + slack] = False
    return keep


def number_of(path):
    """The grid's number, as its file name gives it."""
    return int(os.path.splitext(os.path.basename(path))[0])


def measure(out_arr, ref_arr, geometry, keep=None):
    cells = []
    for i in range(geometry.per):
        l, t, r, b = geometry.out_cell_box(i)
        cells.append(psnr(out_arr[t:b, l:r], ref_arr[t:b, l:r], None if keep is None else keep[t:b, l:r]))
    return psnr(out_arr, ref_arr, keep), cells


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
    keep = text_mask(number_of(out_path), geometry, _ctx["mark"], _ctx["text"])
    grid, cells = measure(out_arr, ref_arr, geometry, keep)
    return {"file": out_path, "size": size, "grid_psnr": grid, "cell_psnr": cells}


def check_shuffled_file(item):
    out_path, candidates, mark = item
    geometry, background, work, thumbs = _ctx["geometry"], _ctx["background"], _ctx["work"], _ctx["thumbs"]
    mark_style, text_style = _ctx["mark"], _ctx["text"]
    size, out_arr = load(out_path)
    result = {"file": out_path, "size": size, "watermark": mark}
    if size != geometry.out_size:
        return result
    sources, margins = match_cells(Image.fromarray(out_arr), candidates, thumbs, geometry, mark, mark_style)
    number = number_of(out_path)
    ref = pillow_plain.compose(sources, mark, geometry, background, work, mark=mark_style,
                               text=gridplan.filled_text(text_style.text, number), text_style=text_style)
    grid, cells = measure(out_arr, np.asarray(ref), geometry, text_mask(number, geometry, mark_style, text_style))
    result.update(sources=sources, match_margin=min(margins), grid_psnr=grid, cell_psnr=cells)
    return result


# ---------------------------------------------------------------------------

def read_log(path):
    """A tool's stdout: saved file -> watermark (or None), as quillmere-batch
    logs them, and the files a "Too large" line names."""
    saved, too_large = {}, set()
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            m = SAVED.search(line.rstrip("\n"))
            if m:
                saved[os.path.realpath(m.group(1))] = m.group(2)
            m = TOO_LARGE.search(line)
            if m:
                too_large.add(os.path.realpath(m.group(1)))
    return saved, too_large


def size_problems(files, max_kb, logged):
    """With a size limit, the files above it that no "Too large" line names."""
    over = [f for f in files if os.path.getsize(f) > max_kb * 1000 and os.path.realpath(f) not in logged]
    return [f"{len(over)} file(s) above {max_kb * 1000:,} bytes not logged as too large, e.g. {over[0]}"] if over else []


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
    ending = plan.encoding.ending
    problems = []
    log, too_large = read_log(args.log) if args.log else ({}, set())

    expected = {}
    for task in plan.tasks:
        expected[task.folder] = expected.get(task.folder, 0) + 1
    found = {}
    for path, _, names in os.walk(out_root):
        rel = os.path.relpath(path, out_root)
        rel = "" if rel == "." else rel
        files = sorted(os.path.join(path, n) for n in names if n.lower().endswith(ending))
        if files:
            found[rel] = files
        others = [n for n in names if not n.lower().endswith(ending)]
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
            ctx = {"geometry": geometry, "background": plan.background, "work": plan.work, "thumbs": thumbs,
                   "mark": plan.mark, "text": plan.text}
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
        ctx = {"geometry": geometry, "mark": plan.mark, "text": plan.text}
        with Pool(args.jobs, initializer=_init, initargs=(ctx,)) as pool:
            results = pool.map(check_peer_file, items, chunksize=1)

    wrong = [r for r in results if tuple(r["size"]) != geometry.out_size]
    if wrong:
        problems.append(f"{len(wrong)} file(s) of the wrong size, e.g. {wrong[0]['file']} is "
                        f"{wrong[0]['size'][0]}x{wrong[0]['size'][1]}, expected {geometry.out_size[0]}x{geometry.out_size[1]}")
    grid_psnr = [r["grid_psnr"] for r in results if "grid_psnr" in r]
    cell_psnr = [c for r in results for c in r.get("cell_psnr", [])]
    floor = PSNR_FLOOR.get(plan.encoding.format)
    low = [p for p in grid_psnr if floor is not None and p < floor]
    if low:
        problems.append(f"{len(low)} grid(s) below the {plan.encoding.format} PSNR floor of {floor:.0f} dB")
    if plan.encoding.max_kb:
        problems += size_problems(files, plan.encoding.max_kb, too_large)
    sizes = [os.path.getsize(f) for f in files]
    summary = {
        "tool": args.tool,
        "expected_files": len(plan.tasks),
        "found_files": len(files),
        "size": f"{geometry.out_size[0]}x{geometry.out_size[1]}",
        "wrong_size": len(wrong),
        "min_grid_psnr": min(grid_psnr) if grid_psnr else None,
        "mean_grid_psnr": float(np.mean(grid_psnr)) if grid_psnr else None,
        "min_cell_psnr": min(cell_psnr) if cell_psnr else None,
        "mean_bytes": float(np.mean(sizes)) if sizes else None,
        "largest_bytes": max(sizes) if sizes else None,
        "logged_too_large": len(too_large),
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
