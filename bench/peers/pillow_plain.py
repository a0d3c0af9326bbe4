#!/usr/bin/python3
"""Grid collages with Pillow, written the way a user would script it: open each
photo, convert to RGB, stretch it with Lanczos to the cell, paste it; stretch
the watermark with Lanczos to the whole canvas and paste it through its alpha;
upscale the finished grid with Lanczos when asked; save at JPEG quality 95
(without chroma subsampling, like quillmere-batch). One grid after another.

Usage: pillow_plain.py --input DIR --output DIR [--watermark DIR] [--per N]
                       [--size WxH] [--gap N] [--bg COLOR] [--upscale F]
                       [--ref-png DIR]

--ref-png DIR also writes every grid, before JPEG encoding, as a PNG under DIR
(same relative names, .png): the lossless reference the benchmark measures
every tool's output against.
"""

import argparse
import os
import sys

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gridplan  # noqa: E402

LANCZOS = Image.LANCZOS


def open_cell(path, size, draft=False):
    with Image.open(path) as im:
        if draft:
            # JPEG shrink-on-load: the smallest 1/2, 1/4 or 1/8 scale that still covers the cell.
            im.draft("RGB", size)
        return im.convert("RGB").resize(size, LANCZOS)


def compose(sources, watermark, geometry, background, draft=False):
    """The finished grid as a Pillow RGB image, before encoding."""
    canvas = Image.new("RGB", (geometry.width, geometry.height), background)
    for i, source in enumerate(sources):
        canvas.paste(open_cell(source, geometry.cell, draft), geometry.origin(i))
    if watermark:
        with Image.open(watermark) as mark:
            mark = mark.convert("RGBA").resize((geometry.width, geometry.height), LANCZOS)
        canvas.paste(mark, (0, 0), mark)
    if geometry.upscale != 1.0:
        canvas = canvas.resize(geometry.out_size, LANCZOS)
    return canvas


def main(argv=None, draft=False, description=__doc__):
    parser = argparse.ArgumentParser(description=description, formatter_class=argparse.RawDescriptionHelpFormatter)
    gridplan.add_options(parser)
    if not draft:
        parser.add_argument("--ref-png", help="also save each grid before encoding as PNG below this folder")
    args = parser.parse_args(argv)
    plan = gridplan.make_plan(args)
    for task in plan.tasks:
        grid = compose(task.sources, task.watermark, plan.geometry, plan.background, draft)
        os.makedirs(os.path.dirname(task.output), exist_ok=True)
        grid.save(task.output, "JPEG", quality=95, subsampling=0)
        if getattr(args, "ref_png", None):
            rel = os.path.relpath(task.output, args.output)
            ref = os.path.join(args.ref_png, os.path.splitext(rel)[0] + ".png")
            os.makedirs(os.path.dirname(ref), exist_ok=True)
            grid.save(ref, "PNG", compress_level=1)
    print(f"{len(plan.tasks)} grids")
    return 0


if __name__ == "__main__":
    sys.exit(main())
