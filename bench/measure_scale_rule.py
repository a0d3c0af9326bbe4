#!/usr/bin/python3
"""How much reduction a reduced JPEG decode must leave to Lanczos, measured on real photos.

For every photo and cell size, each of libjpeg's scales 1/8, 1/4 and 1/2 is
decoded (Pillow's draft(), the same scaled inverse DCT the engine asks
libjpeg for), mapped by its exact extent (side * M/8, the last pixel partly
covered) and brought to the cell with Lanczos3; the result is compared with a
full-size decode brought to the cell with Lanczos3. What Lanczos has left to
do is the smaller of the decoded extent over the cell on the two axes. The
table gives, per scale and per band of that reduction, the lowest PSNR over
all photos and cells, and the 5th percentile: the scale rule in
engine/decode/decode_scale.h allows a scale only where its band holds.

Photos whose sides are multiples of 8 show nothing of the partial last block:
crop them first (jpegtran -crop WxH+0+0 keeps the coded blocks).

Usage: measure_scale_rule.py PHOTO.jpg ... [--json FILE]
"""

import argparse
import json
import math
import sys

import numpy as np
from PIL import Image

# Cells from the smallest grids' to the largest's, in both orientations.
CELLS = [(50, 50), (64, 96), (100, 100), (120, 80), (150, 150), (180, 240), (200, 300), (256, 256),
         (270, 480), (300, 200), (333, 470), (400, 400), (535, 955), (600, 600)]
BANDS = [1.5, 2.0, 2.5, 3.0, 4.0, 6.0, math.inf]


def psnr(a, b):
    mse = np.mean((a.astype(np.float64) - b.astype(np.float64)) ** 2)
    return 99.0 if mse == 0 else 10 * math.log10(255.0 ** 2 / mse)


def decoded_at(path, eighths):
    """The photo decoded at eighths/8 and the extent it covers."""
    im = Image.open(path)
    w, h = im.size
    im.draft("RGB", (w * eighths // 8, h * eighths // 8))  # draft() takes the smallest scale at least this size
    im = im.convert("RGB")
    expected = (-(-w * eighths // 8), -(-h * eighths // 8))
    if im.size != expected:
        raise RuntimeError(f"{path}: draft gave {im.size}, not {expected}")
    return im, (w * eighths / 8, h * eighths / 8)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("photos", nargs="+")
    parser.add_argument("--json")
    args = parser.parse_args()
    rows = []
    for path in args.photos:
        full = Image.open(path).convert("RGB")
        scales = {e: decoded_at(path, e) for e in (1, 2, 4)}
        for cell in CELLS:
            reference = np.asarray(full.resize(cell, Image.LANCZOS))
            for eighths, (image, extent) in scales.items():
                left = min(extent[0] / cell[0], extent[1] / cell[1])
                if left < BANDS[0]:
                    continue
                cell_image = image.resize(cell, Image.LANCZOS, box=(0, 0, extent[0], extent[1]))
                rows.append({"photo": path, "cell": cell, "eighths": eighths, "left": left,
                             "psnr": psnr(np.asarray(cell_image), reference)})
        print(f"measured {path}", file=sys.stderr, flush=True)
    print(f"{'scale':>5} {'left':>11} {'cells':>5} {'lowest':>7} {'5th pct':>7}  worst")
    for eighths in (1, 2, 4):
        for low, high in zip(BANDS, BANDS[1:]):
            band = [r for r in rows if r["eighths"] == eighths and low <= r["left"] < high]
            if not band:
                continue
            values = sorted(r["psnr"] for r in band)
            worst = min(band, key=lambda r: r["psnr"])
            print(f"  {eighths}/8 {low:4.1f}-{high:<5.1f} {len(band):5d} {values[0]:7.1f} "
                  f"{np.percentile(values, 5):7.1f}  {worst['photo'].split('/')[-1]} {worst['cell']}")
    if args.json:
        with open(args.json, "w") as f:
            json.dump(rows, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
