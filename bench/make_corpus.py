#!/usr/bin/python3
"""Makes the benchmark corpus under bench/corpus (or --out DIR).

Every file comes from a fixed seed, so two runs give the same bytes.

  camera/alpha, camera/beta  24 JPEGs each, 4000 x 3000, quality 90
  web/set                    200 JPEGs, 1200 x 800, quality 85
  marks                      40 RGBA PNG watermarks, 1000 x 1000, mostly transparent

The photos imitate camera files: a 1/f amplitude spectrum (made at half
resolution and upsampled), smooth areas where that texture fades out, a sky
gradient, objects with sharp edges, and per-pixel sensor noise, so that a
quality-90 JPEG weighs about 3 bits per pixel like a camera's own.

Usage: /usr/bin/python3 bench/make_corpus.py [--out DIR] [--jobs N] [--force]
"""

import argparse
import os
import sys
import time
from multiprocessing import Pool

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

SEED = 20240611

SETS = [
    # (folder, count, width, height, quality)
    ("camera/alpha", 24, 4000, 3000, 90),
    ("camera/beta", 24, 4000, 3000, 90),
    ("web/set", 200, 1200, 800, 85),
]
MARKS = ("marks", 40, 1000, 1000)

# Sensor noise strength (standard deviation in 8-bit levels: luminance, then
# each channel's own) and texture contrast. Tuned so quality 90 gives about 3 bits per pixel at 4000 x 3000.
NOISE_SIGMA = 7.0
NOISE_CHROMA_SIGMA = 2.0
TEXTURE_SIGMA = 45.0

_spectra = {}
_noise_pools = {}


def amplitude(h, w, exponent):
    """1/f^exponent amplitude for an rfft2 grid of h x w, cached."""
    key = (h, w, exponent)
    if key not in _spectra:
        fy = np.fft.fftfreq(h).astype(np.float32)[:, None]
        fx = np.fft.rfftfreq(w).astype(np.float32)[None, :]
        f = np.sqrt(fx * fx + fy * fy)
        a = 1.0 / np.power(np.maximum(f, 1.0 / max(h, w)), exponent)
        a[0, 0] = 0.0
        _spectra[key] = a.astype(np.float32)
    return _spectra[key]


def pink_field(rng, h, w, exponent=1.0):
    """Zero-mean, unit-deviation field with a 1/f^exponent amplitude spectrum."""
    a = amplitude(h, w, exponent)
    shape = a.shape
    z = (rng.standard_normal(shape, dtype=np.float32) + 1j * rng.standard_normal(shape, dtype=np.float32)) * a
    x = np.fft.irfft2(z, s=(h, w)).astype(np.float32)
    x -= x.mean()
    x /= x.std() + 1e-12
    return x


def noise_pool(h, w):
    """A fixed block of Gaussian sensor noise a little larger than h x w, mostly
    shared by the three channels (as after demosaicing); images take windows of
    it at random offsets, far cheaper than fresh noise per image."""
    key = (h, w)
    if key not in _noise_pools:
        rng = np.random.default_rng([SEED, 7, h, w])
        pool = rng.standard_normal((h + 64, w + 64, 3), dtype=np.float32) * NOISE_CHROMA_SIGMA
        pool += rng.standard_normal((h + 64, w + 64, 1), dtype=np.float32) * NOISE_SIGMA
        _noise_pools[key] = np.clip(np.rint(pool), -127, 127).astype(np.int16)
    return _noise_pools[key]


def smooth_map(rng, h, w, cells=6):
    """A very smooth random map in [0, 1] (a handful of control points, bicubic)."""
    ch, cw = max(2, cells * h // max(h, w)), max(2, cells * w // max(h, w))
    small = rng.random((ch, cw), dtype=np.float32)
    img = Image.fromarray(small, mode="F").resize((w, h), Image.BICUBIC)
    return np.clip(np.asarray(img), 0.0, 1.0)


def photo(rng, width, height):
    """One photo-like RGB image."""
    lh, lw = height // 2, width // 2

    # Texture: a luminance field and two weaker, smoother chroma fields.
    lum = pink_field(rng, lh, lw, 1.0)
    cr = pink_field(rng, lh, lw, 1.3)
    cb = pink_field(rng, lh, lw, 1.3)
    # Where the texture is strong and where it fades into smooth areas.
    strength = 0.15 + 0.85 * smooth_map(rng, lh, lw, 5) ** 1.5
    base = rng.uniform(70, 170, size=3).astype(np.float32)
    tint = rng.uniform(-25, 25, size=3).astype(np.float32)
    ramp = np.linspace(-1.0, 1.0, lh, dtype=np.float32)[:, None]

    t = TEXTURE_SIGMA * strength * lum
    rgb = np.empty((lh, lw, 3), dtype=np.float32)
    rgb[..., 0] = base[0] + t + 10 * cr + tint[0] * ramp
    rgb[..., 1] = base[1] + t + 4 * (cr + cb) * 0.5 + tint[1] * ramp
    rgb[..., 2] = base[2] + t + 10 * cb + tint[2] * ramp

    # A sky: a smooth gradient over the top of the frame, with a soft horizon.
    if rng.random() < 0.7:
        horizon = rng.uniform(0.2, 0.45)
        rows = np.arange(lh, dtype=np.float32)[:, None] / lh
        sky_mask = np.clip((horizon - rows) / 0.03, 0.0, 1.0)[..., None]
        top = rng.uniform([120, 150, 190], [190, 210, 250]).astype(np.float32)
        sky = top + (rows[..., None] / max(horizon, 1e-3)) * rng.uniform(10, 40) + 1.5 * cb[..., None]
        rgb = rgb * (1 - sky_mask) + sky * sky_mask

    img = Image.fromarray(np.clip(rgb, 0, 255).astype(np.uint8), "RGB").resize((width, height), Image.BICUBIC)

    # Objects with sharp edges, drawn at full resolution: the texture continues
    # inside them, pulled towards the object's own colour.
    for _ in range(rng.integers(4, 9)):
        mask = Image.new("L", (width, height), 0)
        draw = ImageDraw.Draw(mask)
        cx, cy = rng.uniform(0, width), rng.uniform(0, height)
        r = rng.uniform(0.05, 0.3) * width
        if rng.random() < 0.5:
            draw.ellipse([cx - r, cy - r * rng.uniform(0.4, 1.2), cx + r, cy + r * rng.uniform(0.4, 1.2)], fill=255)
        else:
            n = int(rng.integers(3, 8))
            angles = np.sort(rng.uniform(0, 2 * np.pi, n))
            radii = r * rng.uniform(0.4, 1.0, n)
            draw.polygon([(float(cx + q * np.cos(a)), float(cy + q * np.sin(a))) for a, q in zip(angles, radii)], fill=255)
        color = tuple(int(v) for v in rng.integers(20, 236, size=3))
        tinted = Image.blend(img, Image.new("RGB", img.size, color), float(rng.uniform(0.3, 0.65)))
        img = Image.composite(tinted, img, mask)

    # Sensor noise.
    pool = noise_pool(height, width)
    dy, dx = (int(v) for v in rng.integers(0, 64, size=2))
    arr = np.asarray(img, dtype=np.int16) + pool[dy:dy + height, dx:dx + width]
    return Image.fromarray(np.clip(arr, 0, 255).astype(np.uint8), "RGB")


def watermark(rng, size):
    """A logo-like mark: a ring, a bar and rows of letter-like strokes, on transparency."""
    w, h = size
    big = (2 * w, 2 * h)  # drawn at twice the size, then reduced for smooth edges
    mask = Image.new("L", big, 0)
    draw = ImageDraw.Draw(mask)
    cx, cy = rng.uniform(0.35, 0.65) * big[0], rng.uniform(0.35, 0.65) * big[1]
    r = rng.uniform(0.16, 0.26) * big[0]
    draw.ellipse([cx - r, cy - r, cx + r, cy + r], outline=255, width=int(r * 0.12))
    # A monogram inside the ring.
    for _ in range(3):
        a, b = rng.uniform(-0.6, 0.6, 2) * r, rng.uniform(-0.6, 0.6, 2) * r
        draw.line([(cx + a[0], cy + a[1]), (cx + b[0], cy + b[1])], fill=255, width=int(r * 0.1))
    # A line of "text" below the ring: glyphs made of a few strokes each.
    ty = cy + r * 1.35
    glyph_w, glyph_h = r * 0.28, r * 0.42
    count = int(rng.integers(5, 10))
    x = cx - count * glyph_w * 1.2 / 2
    for _ in range(count):
        for _ in range(int(rng.integers(2, 4))):
            p = (x + rng.uniform(0, glyph_w), ty + rng.uniform(0, glyph_h))
            q = (x + rng.uniform(0, glyph_w), ty + rng.uniform(0, glyph_h))
            draw.line([p, q], fill=255, width=int(glyph_w * 0.18))
        x += glyph_w * 1.2
    draw.rectangle([cx - count * glyph_w * 0.6, ty + glyph_h * 1.25, cx + count * glyph_w * 0.6, ty + glyph_h * 1.35],
                   fill=255)
    mask = mask.filter(ImageFilter.GaussianBlur(1.5)).resize(size, Image.LANCZOS)
    opacity = rng.uniform(0.55, 0.85)
    alpha = mask.point(lambda v: int(round(v * opacity)))
    light = rng.random() < 0.6
    color = tuple(int(v) for v in (rng.integers(215, 256, 3) if light else rng.integers(0, 60, 3)))
    mark = Image.new("RGBA", size, color + (0,))
    mark.putalpha(alpha)
    return mark


def make_photo(task):
    path, set_index, index, width, height, quality = task
    rng = np.random.default_rng([SEED, set_index, index])
    photo(rng, width, height).save(path + ".part", "JPEG", quality=quality)
    os.replace(path + ".part", path)  # an interrupted run leaves no short file under the final name
    return path, os.path.getsize(path), width * height


def make_mark(task):
    path, index, width, height = task
    rng = np.random.default_rng([SEED, 99, index])
    watermark(rng, (width, height)).save(path + ".part", "PNG")
    os.replace(path + ".part", path)
    return path, os.path.getsize(path), width * height


def report(label, results):
    sizes = [s for _, s, _ in results]
    pixels = sum(p for _, _, p in results)
    print(f"{label:14s} {len(sizes):4d} files  {sum(sizes) / 1e6:8.1f} MB  "
          f"mean {np.mean(sizes) / 1e6:6.2f} MB  min {min(sizes) / 1e6:6.2f}  max {max(sizes) / 1e6:6.2f}  "
          f"{8 * sum(sizes) / pixels:5.2f} bits/pixel")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", default=os.path.join(here, "corpus"))
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--force", action="store_true", help="remake files that already exist")
    args = parser.parse_args()

    start = time.time()
    with Pool(args.jobs) as pool:
        for set_index, (folder, count, width, height, quality) in enumerate(SETS):
            out = os.path.join(args.out, folder)
            os.makedirs(out, exist_ok=True)
            tasks = [(os.path.join(out, f"img_{i:03d}.jpg"), set_index, i, width, height, quality) for i in range(count)]
            todo = [t for t in tasks if args.force or not os.path.exists(t[0])]
            pool.map(make_photo, todo, chunksize=1)
            report(folder, [(t[0], os.path.getsize(t[0]), width * height) for t in tasks])
        folder, count, width, height = MARKS
        out = os.path.join(args.out, folder)
        os.makedirs(out, exist_ok=True)
        tasks = [(os.path.join(out, f"mark_{i:02d}.png"), i, width, height) for i in range(count)]
        todo = [t for t in tasks if args.force or not os.path.exists(t[0])]
        pool.map(make_mark, todo, chunksize=1)
        report(folder, [(t[0], os.path.getsize(t[0]), width * height) for t in tasks])
    print(f"corpus ready in {args.out} ({time.time() - start:.1f} s)")


if __name__ == "__main__":
    sys.exit(main())
