#!/usr/bin/python3
"""Writes the work list of the floor: the least work any grid tool must do.

For every source photo, libjpeg-turbo's `djpeg -scale M/8` with the smallest M
whose decoded size still covers the cell (with --fit fill, the size that covers
it; with --upright, the cell turned as the stored photo is) — a decode nobody
can skip; for every
output file, `cjpeg -quality 95 -sample 1x1` (with --format webp, libwebp's
`cwebp -q Q`, its default method 4) of a ready-made image of the output's size
(an encode nobody can skip). No resampling, no compositing, no
turning, no profile conversion.
peers/floor.sh runs the list over two processes.

Usage: floor_plan.py --input DIR --output DIR [--per N] [--size WxH] [--gap N]
                     [--upscale F] [--fit stretch|fill] [--upright] [--srgb]
                     [--format jpeg|webp] [--quality N] --plan DIR [--sample IMAGE]

The plan folder receives commands.txt, folders.txt and canvas.ppm: the image
every cjpeg encodes, made from --sample (a grid of the same job, so the encoder
sees real content) resized to the output size, or a mid-grey canvas.
"""

import argparse
import math
import os
import sys

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gridplan  # noqa: E402


def scale_eighths(source_size, cell):
    """Smallest M in 1..8 with ceil(side * M / 8) >= the cell's side on both axes (8: full size)."""
    w, h = source_size
    for m in range(1, 9):
        if math.ceil(w * m / 8) >= cell[0] and math.ceil(h * m / 8) >= cell[1]:
            return m
    return 8


def stored_need(im, cell, work):
    """What the decode of `im` must cover, in the photo's stored orientation."""
    sideways = work.upright and gridplan.turns_sideways(im.getexif().get(0x0112, 1))
    need = gridplan.covering_size(im.size[::-1] if sideways else im.size, cell, work.fit)
    return need[::-1] if sideways else need


def encode_command(encoding, output, ppm):
    if encoding.format == "webp":
        return f"cwebp -quiet -q {encoding.quality} -o {output} {ppm}"
    return f"cjpeg -quality {encoding.quality} -sample 1x1 -outfile {output} {ppm}"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    gridplan.add_options(parser)
    parser.add_argument("--plan", required=True)
    parser.add_argument("--sample")
    args = parser.parse_args()
    plan = gridplan.make_plan(args)
    os.makedirs(args.plan, exist_ok=True)

    out_size = plan.geometry.out_size
    if args.sample:
        with Image.open(args.sample) as im:
            canvas = im.convert("RGB").resize(out_size, Image.LANCZOS)
    else:
        canvas = Image.new("RGB", out_size, (128, 128, 128))
    ppm = os.path.abspath(os.path.join(args.plan, "canvas.ppm"))
    canvas.save(ppm, "PPM")

    commands = []
    scales = {}
    for task in plan.tasks:
        for source in task.sources:
            with Image.open(source) as im:  # reads the header only
                m = scale_eighths(im.size, stored_need(im, plan.geometry.cell, plan.work))
            scales[m] = scales.get(m, 0) + 1
            commands.append(f"djpeg -scale {m}/8 -outfile /dev/null {os.path.abspath(source)}")
        commands.append(encode_command(plan.encoding, os.path.abspath(task.output), ppm))
    blanks = [t.output for t in plan.tasks if any(c.isspace() for c in os.path.abspath(t.output))]
    blanks += [s for t in plan.tasks for s in t.sources if any(c.isspace() for c in os.path.abspath(s))]
    if blanks:  # floor.sh hands the lines to xargs -L 1, which splits at blanks
        sys.exit(f"floor_plan.py: paths with blanks are not supported: {blanks[0]}")
    with open(os.path.join(args.plan, "commands.txt"), "w") as f:
        f.write("\n".join(commands) + "\n")
    with open(os.path.join(args.plan, "folders.txt"), "w") as f:
        f.write("\n".join(sorted({os.path.abspath(os.path.dirname(t.output)) for t in plan.tasks})) + "\n")
    print(f"floor plan: {len(plan.tasks)} encodes of {out_size[0]}x{out_size[1]}, "
          f"decodes at scale " + ", ".join(f"{m}/8 x{n}" for m, n in sorted(scales.items())))
    return 0


if __name__ == "__main__":
    sys.exit(main())
