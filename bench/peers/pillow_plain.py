#!/usr/bin/python3
"""Grid collages with Pillow, written the way a user would script it: open each
photo, convert to RGB, stretch it with Lanczos to the cell (with --fit fill:
Lanczos from the centred part of the photo with the cell's aspect ratio, as
ImageOps.fit does; --upright: ImageOps.exif_transpose first; --srgb: an
embedded profile converted with ImageCms.profileToProfile), paste it; stretch
the watermark with Lanczos to the whole canvas and paste it through its alpha;
upscale the finished grid with Lanczos when asked; save at JPEG quality 95
(without chroma subsampling, like quillmere-batch). One grid after another.

Usage: pillow_plain.py --input DIR --output DIR [--watermark DIR] [--per N]
                       [--size WxH] [--gap N] [--bg COLOR] [--upscale F]
                       [--fit stretch|fill] [--upright] [--srgb] [--ref-png DIR]

--ref-png DIR also writes every grid, before JPEG encoding, as a PNG under DIR
(same relative names, .png): the lossless reference the benchmark measures
every tool's output against.
"""

import argparse
import io
import os
import sys

from PIL import Image, ImageCms, ImageOps

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gridplan  # noqa: E402

LANCZOS = Image.LANCZOS
ORIENTATION = 0x0112
SRGB = ImageCms.createProfile("sRGB")


def prepared(im, work, draft_cell=None):
    """The photo as an RGB image, upright and in sRGB when the work asks for it.
    draft_cell: the cell to decode for with JPEG shrink-on-load (the smallest
    1/2, 1/4 or 1/8 scale that still covers what the fit needs of the photo)."""
    orientation = im.getexif().get(ORIENTATION, 1) if work.upright else 1
    if draft_cell:
        sideways = gridplan.turns_sideways(orientation)
        wanted = gridplan.covering_size(im.size[::-1] if sideways else im.size, draft_cell, work.fit)
        im.draft("RGB", wanted[::-1] if sideways else wanted)
    if work.upright:
        im = ImageOps.exif_transpose(im)
    icc = im.info.get("icc_profile")
    if work.srgb and icc:
        im = ImageCms.profileToProfile(im, ImageCms.ImageCmsProfile(io.BytesIO(icc)), SRGB,
                                       renderingIntent=ImageCms.Intent.RELATIVE_COLORIMETRIC, outputMode="RGB")
    return im.convert("RGB")


def open_cell(path, size, work=gridplan.CellWork(), draft=False):
    with Image.open(path) as im:
        photo = prepared(im, work, size if draft else None)
    box = gridplan.fill_box(photo.size, size) if work.fit == "fill" else None
    return photo.resize(size, LANCZOS, box=box)


def compose(sources, watermark, geometry, background, work=gridplan.CellWork(), draft=False):
    """The finished grid as a Pillow RGB image, before encoding."""
    canvas = Image.new("RGB", (geometry.width, geometry.height), background)
    for i, source in enumerate(sources):
        canvas.paste(open_cell(source, geometry.cell, work, draft), geometry.origin(i))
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
        grid = compose(task.sources, task.watermark, plan.geometry, plan.background, plan.work, draft)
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
