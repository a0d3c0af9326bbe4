"""What the Python peers share: the command line (the subset of quillmere-batch's
options the benchmark uses), the grid geometry and the plan of which sources and
which watermark go into each numbered output file.

The plan is the one every peer follows (the shell and JavaScript peers repeat it
in their own language):
  * every folder of the input tree, in the order of their relative paths sorted
    as strings, with at least `per` images (.png .jpg .jpeg .webp, any case,
    regular files) gets min(count // per, requested) grids, from its images in
    name order;
  * grid files are OUTPUT/<input folder name>/<relative folder>/<n>.jpg (.webp
    with `--format webp`), n counting from 1 across the whole job;
  * with a watermark folder, grid n (1-based) takes its top-level image number
    (n - 1) mod count in name order.

How a photo becomes a cell (CellWork): stretched to the cell (the default), or
with `--fit fill` scaled to cover the cell with its aspect ratio kept and cut
to the cell's centre; `--upright` first applies the EXIF orientation tag and
`--srgb` converts an embedded ICC profile to sRGB. Watermarks are used as stored.

Marks (MarkStyle, TextStyle): the watermark stretched over the whole canvas
(`--mark-place full`, the default) or at one of the nine anchors, its width
`--mark-size` % of the width it covers (aspect ratio kept, smaller when it
would reach past the margins), `--mark-margin` % of the shorter side from the
edges, its alpha times `--mark-opacity` %, over the grid or (`--mark-on
cells`) over every cell; and a line of text (`--mark-text`, `{number}` the
grid's number) drawn after the upscale, `--text-size` % of the shorter side
high (the font's size in pixels), at its anchor the same margin from the
edges, with a thin outline. The sizes and places are those of
engine/plan/mark_geometry.cpp, rounded the same way.

Encoding: JPEG (without chroma subsampling) or WebP at `--quality`; with
`--max-kb N` each grid at the highest quality up to `--quality` whose file
fits in N * 1000 bytes (quality 10 and a "Too large" line when none does).
"""

import argparse
import math
import os
import re
from dataclasses import dataclass, field
from typing import List, Optional, Tuple

IMAGE_ENDINGS = (".png", ".jpg", ".jpeg", ".webp")
# The formats the peers write, with the file ending quillmere-batch gives each.
FORMAT_ENDINGS = {"jpeg": ".jpg", "webp": ".webp"}


def is_image_name(name: str) -> bool:
    return name.lower().endswith(IMAGE_ENDINGS)


def images_in(folder: str) -> List[str]:
    names = sorted(n for n in os.listdir(folder) if is_image_name(n) and os.path.isfile(os.path.join(folder, n)))
    return [os.path.join(folder, n) for n in names]


@dataclass
class Geometry:
    width: int
    height: int
    per: int
    gap: int
    upscale: float = 1.0

    @property
    def cols(self) -> int:
        return self.per // 2

    @property
    def rows(self) -> int:
        return 2

    @property
    def cell(self) -> Tuple[int, int]:
        return ((self.width - (self.cols - 1) * self.gap) // self.cols, (self.height - self.gap) // 2)

    def origin(self, i: int) -> Tuple[int, int]:
        cw, ch = self.cell
        return ((i % self.cols) * (cw + self.gap), (i // self.cols) * (ch + self.gap))

    @property
    def out_size(self) -> Tuple[int, int]:
        """Size of the saved file: the canvas times the upscale factor, fractions dropped."""
        if self.upscale == 1.0:
            return (self.width, self.height)
        return (math.trunc(self.width * self.upscale), math.trunc(self.height * self.upscale))

    def out_cell_box(self, i: int) -> Tuple[int, int, int, int]:
        """Cell i's box (left, top, right, bottom) in the saved file, whole pixels inside the cell."""
        sx = self.out_size[0] / self.width
        sy = self.out_size[1] / self.height
        x, y = self.origin(i)
        cw, ch = self.cell
        return (math.ceil(x * sx), math.ceil(y * sy), math.floor((x + cw) * sx), math.floor((y + ch) * sy))


@dataclass(frozen=True)
class CellWork:
    fit: str = "stretch"      # "stretch" or "fill"
    upright: bool = False
    srgb: bool = False


def fill_box(source_size: Tuple[int, int], cell: Tuple[int, int]) -> Tuple[float, float, float, float]:
    """The centred part of the source (left, top, right, bottom, in source pixels)
    that `--fit fill` shows: the cell's aspect ratio, as large as the source allows."""
    w, h = source_size
    cw, ch = cell
    if w * ch > h * cw:  # wider than the cell: the sides are cut
        crop_w = h * cw / ch
        return ((w - crop_w) / 2, 0.0, (w + crop_w) / 2, float(h))
    crop_h = w * ch / cw
    return (0.0, (h - crop_h) / 2, float(w), (h + crop_h) / 2)


def covering_size(source_size: Tuple[int, int], cell: Tuple[int, int], fit: str) -> Tuple[int, int]:
    """The smallest size the whole source may be reduced to before the final
    resample: the cell itself when stretched, the size covering it when filled."""
    if fit != "fill":
        return cell
    w, h = source_size
    cw, ch = cell
    if w * ch > h * cw:  # wider than the cell: the height decides (integer ceilings, no float rounding)
        return (-(-w * ch // h), ch)
    return (cw, -(-h * cw // w))


def turns_sideways(orientation: int) -> bool:
    """EXIF orientations 5 to 8 swap width and height when applied."""
    return orientation in (5, 6, 7, 8)


ANCHORS = ("top-left", "top", "top-right", "left", "center", "right", "bottom-left", "bottom", "bottom-right")
# The fonts the peers draw with, by the name --text-font gives: fontconfig's
# choice for it on Debian with fonts-dejavu-core (run.sh installs it).
FONT_FILES = {"Sans Bold": "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"}

Rect = Tuple[int, int, int, int]  # left, top, width, height


@dataclass(frozen=True)
class MarkStyle:
    place: str = "full"       # "full" or one of ANCHORS
    size: int = 25            # anchors: width, % of the width covered
    margin: int = 3           # anchors and the text: % of the shorter side covered
    opacity: int = 100        # % of the mark's own alpha
    on: str = "grid"          # "grid" or "cells"


@dataclass(frozen=True)
class TextStyle:
    text: str = ""            # as typed; {number} is filled in per grid
    place: str = "bottom-right"
    size: int = 4             # height, % of the shorter side covered
    color: str = "white"
    opacity: int = 80
    font: str = "Sans Bold"
    outline: bool = True


def rounded_quotient(numerator: int, denominator: int) -> int:
    """numerator / denominator, both positive, rounded half up."""
    return (2 * numerator + denominator) // (2 * denominator)


def percent_of_shorter_side(size: Tuple[int, int], percent: int) -> int:
    return rounded_quotient(min(size) * percent, 100)


def mark_areas(on: str, geometry: "Geometry", size: Tuple[int, int]) -> List[Rect]:
    """What a mark covers on a picture `size` large made from the canvas: the
    whole picture, or each cell, its edges scaled from the canvas and rounded down."""
    if on == "grid":
        return [(0, 0, size[0], size[1])]
    sx = lambda v: v * size[0] // geometry.width  # noqa: E731
    sy = lambda v: v * size[1] // geometry.height  # noqa: E731
    areas = []
    for i in range(geometry.per):
        (x, y), (cw, ch) = geometry.origin(i), geometry.cell
        areas.append((sx(x), sy(y), sx(x + cw) - sx(x), sy(y + ch) - sy(y)))
    return areas


def anchored(area: Tuple[int, int], box: Tuple[int, int], place: str, margin: int) -> Tuple[int, int]:
    """Where a box `box` large goes in an area `area` large at anchor `place`,
    relative to the area: `margin` from the edges it is anchored to, centred on the other axis."""
    index = ANCHORS.index(place)
    start = lambda step, length, side: margin if step == 0 else (length - side) // 2 if step == 1 \
        else length - margin - side  # noqa: E731
    return (start(index % 3, area[0], box[0]), start(index // 3, area[1], box[1]))


def mark_place(area: Tuple[int, int], mark: Tuple[int, int], style: MarkStyle) -> Rect:
    """Where the mark, stored `mark` large, goes in an area `area` large, relative to it."""
    if style.place == "full":
        return (0, 0, area[0], area[1])
    margin = percent_of_shorter_side(area, style.margin)
    room = (area[0] - 2 * margin, area[1] - 2 * margin)
    width = min(rounded_quotient(area[0] * style.size, 100), room[0])
    size = (width, rounded_quotient(width * mark[1], mark[0]))
    if size[1] > room[1]:  # as large as the room holds it
        if mark[0] * room[1] >= mark[1] * room[0]:
            size = (room[0], rounded_quotient(room[0] * mark[1], mark[0]))
        else:
            size = (rounded_quotient(room[1] * mark[0], mark[1]), room[1])
    return anchored(area, size, style.place, margin) + size


def outline_radius(height: int) -> int:
    """The text outline's thickness in pixels: thin, growing with the text."""
    return max(1, (height + 12) // 24)


def filled_text(text: str, number: int) -> str:
    """The text mark of grid `number`: {number} filled in, {{ and }} braces."""
    def replaced(m):
        if m.group(0) not in ("{{", "}}", "{number}"):
            raise ValueError(f"the peers fill in only {{number}}, not {m.group(0)}")
        return {"{{": "{", "}}": "}"}.get(m.group(0), str(number))
    return re.sub(r"\{\{|\}\}|\{[^{}]*\}", replaced, text)


@dataclass(frozen=True)
class Encoding:
    format: str = "jpeg"      # one of FORMAT_ENDINGS
    quality: int = 95
    max_kb: int = 0           # 0: no size limit; else at most max_kb * 1000 bytes

    @property
    def ending(self) -> str:
        return FORMAT_ENDINGS[self.format]


@dataclass
class GridTask:
    number: int
    folder: str            # input folder, relative to the input root ("" for the root)
    output: str            # path of the file to write
    sources: List[str]
    watermark: Optional[str] = None
    text: str = ""         # the text mark, filled in


@dataclass
class Plan:
    geometry: Geometry
    background: str
    work: CellWork = CellWork()
    mark: MarkStyle = MarkStyle()
    text: TextStyle = TextStyle()
    encoding: Encoding = Encoding()
    tasks: List[GridTask] = field(default_factory=list)
    folders: dict = field(default_factory=dict)  # relative folder -> its images (name order)


def add_options(parser: argparse.ArgumentParser) -> None:
    parser.add_argument("--input", required=True)
    parser.add_argument("--output", required=True)
    parser.add_argument("--watermark")
    parser.add_argument("--per", type=int, default=2)
    parser.add_argument("--size", default="600x1200")
    parser.add_argument("--gap", type=int, default=0)
    parser.add_argument("--bg", default="#000000")
    parser.add_argument("--upscale", type=float, default=1.0)
    parser.add_argument("--requested", type=int, default=100)
    parser.add_argument("--fit", choices=("stretch", "fill"), default="stretch")
    parser.add_argument("--upright", action="store_true", help="apply the EXIF orientation tag")
    parser.add_argument("--srgb", action="store_true", help="convert an embedded ICC profile to sRGB")
    parser.add_argument("--mark-place", choices=("full",) + ANCHORS, default="full")
    parser.add_argument("--mark-size", type=int, default=25)
    parser.add_argument("--mark-margin", type=int, default=3)
    parser.add_argument("--mark-opacity", type=int, default=100)
    parser.add_argument("--mark-on", choices=("grid", "cells"), default="grid")
    parser.add_argument("--mark-text", default="")
    parser.add_argument("--text-place", choices=ANCHORS, default="bottom-right")
    parser.add_argument("--text-size", type=int, default=4)
    parser.add_argument("--text-color", default="white")
    parser.add_argument("--text-opacity", type=int, default=80)
    parser.add_argument("--text-font", choices=tuple(FONT_FILES), default="Sans Bold")
    parser.add_argument("--text-outline", action=argparse.BooleanOptionalAction, default=True)
    parser.add_argument("--format", choices=tuple(FORMAT_ENDINGS), default="jpeg")
    parser.add_argument("--quality", type=int, default=95)
    parser.add_argument("--max-kb", type=int, default=0)


def folders_of(root: str) -> List[str]:
    """Relative paths of every folder of the tree ("" for the root), sorted; links are not followed."""
    found = []
    for path, dirs, _ in os.walk(root):
        rel = os.path.relpath(path, root)
        found.append("" if rel == "." else rel)
    return sorted(found)


def make_plan(args) -> Plan:
    width, height = (int(v) for v in args.size.lower().split("x"))
    geometry = Geometry(width, height, args.per, args.gap, args.upscale)
    plan = Plan(geometry, args.bg, CellWork(args.fit, args.upright, args.srgb),
                MarkStyle(args.mark_place, args.mark_size, args.mark_margin, args.mark_opacity, args.mark_on),
                TextStyle(args.mark_text, args.text_place, args.text_size, args.text_color, args.text_opacity,
                          args.text_font, args.text_outline),
                Encoding(args.format, args.quality, args.max_kb))
    marks = images_in(args.watermark) if args.watermark else []
    root = os.path.normpath(args.input)
    out_root = os.path.join(args.output, os.path.basename(root))
    number = 1
    for rel in folders_of(root):
        folder = os.path.join(root, rel) if rel else root
        images = images_in(folder)
        plan.folders[rel] = images
        grids = min(len(images) // args.per, args.requested)
        for g in range(grids):
            name = f"{number}{plan.encoding.ending}"
            out = os.path.join(out_root, rel, name) if rel else os.path.join(out_root, name)
            mark = marks[(number - 1) % len(marks)] if marks else None
            plan.tasks.append(GridTask(number, rel, out, images[g * args.per:(g + 1) * args.per], mark,
                                       filled_text(args.mark_text, number)))
            number += 1
    return plan
