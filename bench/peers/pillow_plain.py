#!/usr/bin/python3
"""Grid collages with Pillow, written the way a user would script it: open each
photo, convert to RGB, stretch it with Lanczos to the cell (with --fit fill:
Lanczos from the centred part of the photo with the cell's aspect ratio, as
ImageOps.fit does; --upright: ImageOps.exif_transpose first; --srgb: an
embedded profile converted with ImageCms.profileToProfile), paste it; stretch
the watermark with Lanczos to the whole canvas and paste it through its alpha;
upscale the finished grid with Lanczos when asked; save at JPEG quality 95
(without chroma subsampling, like quillmere-batch). One grid after another.
With --format webp, Pillow's WebP at --quality (its default method, 4); with
--max-kb N, the highest quality up to --quality whose file fits in N * 1000
bytes, found as a script would: a bisection of qualities 10 to --quality,
each try encoded in memory (at most 7 encodes); a grid that does not fit even
at 10 is saved at 10 with a "Too large" line.

With --mark-place at an anchor the watermark is resized with Lanczos to its
place's size instead (--mark-on cells: once, then pasted on every cell), its
alpha multiplied by --mark-opacity. --mark-text is drawn on the finished
(upscaled) grid with ImageDraw.text in the TrueType font, white with a black
stroke (the outline), on a clear layer whose alpha is then multiplied by
--text-opacity, pasted at its anchor in the grid or in every cell. The layer
is the line's advance wide and the font's ascent plus descent high, plus the
outline on every side, as Pango measures a line.

Usage: pillow_plain.py --input DIR --output DIR [--watermark DIR] [--per N]
                       [--size WxH] [--gap N] [--bg COLOR] [--upscale F]
                       [--fit stretch|fill] [--upright] [--srgb] [--ref-png DIR]
                       [--mark-place full|ANCHOR] [--mark-size P] [--mark-margin P]
                       [--mark-opacity P] [--mark-on grid|cells] [--mark-text TEXT]
                       [--text-place ANCHOR] [--text-size P] [--text-color COLOR]
                       [--text-opacity P] [--text-font NAME] [--[no-]text-outline]
                       [--format jpeg|webp] [--quality N] [--max-kb N]

--ref-png DIR also writes every grid, before JPEG encoding, as a PNG under DIR
(same relative names, .png): the lossless reference the benchmark measures
every tool's output against.
"""

import argparse
import io
import math
import os
import sys

from PIL import Image, ImageCms, ImageColor, ImageDraw, ImageFont, ImageOps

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


def with_opacity(layer, opacity):
    """The RGBA `layer` with its alpha times `opacity` %."""
    if opacity != 100:
        layer.putalpha(layer.getchannel("A").point(lambda a: round(a * opacity / 100)))
    return layer


def placed_mark(watermark, geometry, style=gridplan.MarkStyle()):
    """The watermark as laid (RGBA, resized, its opacity applied) and the
    canvas positions of its copies."""
    areas = gridplan.mark_areas(style.on, geometry, (geometry.width, geometry.height))
    with Image.open(watermark) as mark:
        x, y, w, h = gridplan.mark_place(areas[0][2:], mark.size, style)
        mark = mark.convert("RGBA").resize((w, h), LANCZOS)
    return with_opacity(mark, style.opacity), [(ax + x, ay + y) for ax, ay, _, _ in areas]


def text_font(style, height):
    return ImageFont.truetype(gridplan.FONT_FILES[style.font], height)


def text_places(text, size, geometry, mark=gridplan.MarkStyle(), style=gridplan.TextStyle()):
    """Where the text goes on a grid saved `size` large: the font's height
    in pixels, the outline's thickness and the text's boxes (left, top,
    width, height), one per area."""
    areas = gridplan.mark_areas(mark.on, geometry, size)
    area = areas[0][2:]
    height = gridplan.percent_of_shorter_side(area, style.size)
    margin = gridplan.percent_of_shorter_side(area, mark.margin)
    outline = gridplan.outline_radius(height) if style.outline else 0
    font = text_font(style, height)
    ascent, descent = font.getmetrics()
    box = (math.ceil(font.getlength(text)) + 2 * outline, ascent + descent + 2 * outline)
    places = [gridplan.anchored(area, box, style.place, margin) for _ in areas]
    return height, outline, [(ax + x, ay + y) + box for (ax, ay, _, _), (x, y) in zip(areas, places)]


def draw_text(grid, text, geometry, mark=gridplan.MarkStyle(), style=gridplan.TextStyle()):
    """`grid` with the text mark drawn in its place(s)."""
    height, outline, boxes = text_places(text, grid.size, geometry, mark, style)
    color = ImageColor.getrgb(style.color)
    luma = 0.299 * color[0] + 0.587 * color[1] + 0.114 * color[2]
    layer = Image.new("RGBA", boxes[0][2:], (0, 0, 0, 0))
    ImageDraw.Draw(layer).text((outline, outline), text, font=text_font(style, height), fill=color,
                               stroke_width=outline, stroke_fill="black" if luma >= 128 else "white")
    layer = with_opacity(layer, style.opacity)
    for x, y, _, _ in boxes:
        grid.paste(layer, (x, y), layer)
    return grid


def compose(sources, watermark, geometry, background, work=gridplan.CellWork(), draft=False,
            mark=gridplan.MarkStyle(), text="", text_style=gridplan.TextStyle()):
    """The finished grid as a Pillow RGB image, before encoding."""
    canvas = Image.new("RGB", (geometry.width, geometry.height), background)
    for i, source in enumerate(sources):
        canvas.paste(open_cell(source, geometry.cell, work, draft), geometry.origin(i))
    if watermark and mark.opacity > 0:
        layer, places = placed_mark(watermark, geometry, mark)
        for place in places:
            canvas.paste(layer, place, layer)
    if geometry.upscale != 1.0:
        canvas = canvas.resize(geometry.out_size, LANCZOS)
    if text and text_style.opacity > 0:
        canvas = draw_text(canvas, text, geometry, mark, text_style)
    return canvas


LOWEST_FITTING_QUALITY = 10


def saved(grid, file, format, quality):
    """Saves the grid to `file` (a path or a file object) at `quality`."""
    if format == "jpeg":
        grid.save(file, "JPEG", quality=quality, subsampling=0)
    else:
        grid.save(file, "WEBP", quality=quality)


def encoded(grid, format, quality):
    """The grid's file at `quality`, in memory."""
    buffer = io.BytesIO()
    saved(grid, buffer, format, quality)
    return buffer.getvalue()


def fitted(encode, highest, limit):
    """(bytes, quality, fits): the encoding at the highest quality from 10 (or
    `highest`, when lower) up to `highest` whose bytes number at most `limit`,
    or the one at that lowest quality when none does. A bisection: each try
    halves the qualities left undecided, so 86 of them take at most 7 encodes."""
    lowest = min(LOWEST_FITTING_QUALITY, highest)
    fits_at, too_large_at = lowest - 1, highest + 1  # the answer lies in [fits_at, too_large_at - 1]
    best = at_lowest = None
    while too_large_at - fits_at > 1:
        quality = (fits_at + too_large_at) // 2
        data = encode(quality)
        if len(data) <= limit:
            fits_at, best = quality, data
        else:
            too_large_at = quality
            if quality == lowest:
                at_lowest = data
    return (best, fits_at, True) if best is not None else (at_lowest, lowest, False)


def save(grid, path, encoding):
    """Writes the grid as `encoding` says; the "Too large" line when it does not fit, else None."""
    if not encoding.max_kb:
        saved(grid, path, encoding.format, encoding.quality)
        return None
    data, quality, fits = fitted(lambda q: encoded(grid, encoding.format, q), encoding.quality, encoding.max_kb * 1000)
    with open(path, "wb") as f:
        f.write(data)
    return None if fits else (f"⚠ Too large: {path} does not fit in {encoding.max_kb} KB even at quality {quality}; "
                              f"saved at that quality, {-(-len(data) // 1000)} KB.")


def make_grid_file(task, plan, draft=False, ref_png=None, output=None):
    """Composes and saves one grid of the plan (and its PNG reference below
    `ref_png`, named as the grid is below `output`); the "Too large" line or None."""
    grid = compose(task.sources, task.watermark, plan.geometry, plan.background, plan.work, draft,
                   plan.mark, task.text, plan.text)
    os.makedirs(os.path.dirname(task.output), exist_ok=True)
    warning = save(grid, task.output, plan.encoding)
    if ref_png:
        rel = os.path.relpath(task.output, output)
        ref = os.path.join(ref_png, os.path.splitext(rel)[0] + ".png")
        os.makedirs(os.path.dirname(ref), exist_ok=True)
        grid.save(ref, "PNG", compress_level=1)
    return warning


def report(warnings, count):
    for warning in warnings:
        if warning:
            print(warning)
    print(f"{count} grids")


def main(argv=None, draft=False, description=__doc__):
    parser = argparse.ArgumentParser(description=description, formatter_class=argparse.RawDescriptionHelpFormatter)
    gridplan.add_options(parser)
    if not draft:
        parser.add_argument("--ref-png", help="also save each grid before encoding as PNG below this folder")
    args = parser.parse_args(argv)
    plan = gridplan.make_plan(args)
    ref_png = getattr(args, "ref_png", None)
    report((make_grid_file(task, plan, draft, ref_png, args.output) for task in plan.tasks), len(plan.tasks))
    return 0


if __name__ == "__main__":
    sys.exit(main())
