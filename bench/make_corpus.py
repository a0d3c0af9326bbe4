#!/usr/bin/python3
"""Makes the benchmark corpus under bench/corpus (or --out DIR).

Every file comes from a fixed seed, so two runs give the same bytes.

  camera/alpha, camera/beta  24 JPEGs each, 4000 x 3000, quality 90
  web/set                    200 JPEGs, 1200 x 800, quality 85
  small/set                  400 JPEGs, 800 x 600, quality 85 (J4: many small grids)
  marks                      40 RGBA PNG watermarks, 1000 x 1000, mostly transparent
  camera-tagged/alpha, /beta the camera photos again, each stored so that its
                             EXIF orientation tag (1 to 8, each on 6 photos)
                             shows it the right way up, half of them (3 per
                             tag) in Display P3 with the profile embedded
  srgb.icc                   an sRGB ICC profile, for tools that convert to a file

The photos imitate camera files: a 1/f amplitude spectrum (made at half
resolution and upsampled), smooth areas where that texture fades out, a sky
gradient, objects with sharp edges, and per-pixel sensor noise, so that a
quality-90 JPEG weighs about 3 bits per pixel like a camera's own.

Usage: /usr/bin/python3 bench/make_corpus.py [--out DIR] [--jobs N] [--force]
"""

import argparse
import ctypes
import ctypes.util
import io
import os
import sys
import time
from multiprocessing import Pool

import numpy as np
from PIL import Image, ImageCms, ImageDraw, ImageFilter

SEED = 20240611

SETS = [
    # (folder, count, width, height, quality)
    ("camera/alpha", 24, 4000, 3000, 90),
    ("camera/beta", 24, 4000, 3000, 90),
    ("web/set", 200, 1200, 800, 85),
    ("small/set", 400, 800, 600, 85),
]
MARKS = ("marks", 40, 1000, 1000)
TAGGED = ("camera", "camera-tagged", 90)  # (from, to, quality)

# How to store a photo so that applying EXIF orientation o shows it as it was:
# the inverse of the transform the tag asks for (None: stored as it is).
STORE_FOR_ORIENTATION = {
    1: None,
    2: Image.FLIP_LEFT_RIGHT,
    3: Image.ROTATE_180,
    4: Image.FLIP_TOP_BOTTOM,
    5: Image.TRANSPOSE,
    6: Image.ROTATE_90,    # the tag asks for 90 degrees clockwise
    7: Image.TRANSVERSE,
    8: Image.ROTATE_270,   # the tag asks for 90 degrees counter-clockwise
}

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


def orientation_of(index):
    """Orientation tag of tagged photo `index`: 1 to 8 in turn."""
    return index % 8 + 1


def in_display_p3(index):
    """Whether tagged photo `index` is stored in Display P3: half of them, three per tag."""
    return (index // 8) % 2 == 0


def display_p3_profile():
    """Display P3 as an ICC profile: D65 white, the P3 primaries and the sRGB
    tone curve, made with Debian's liblcms2 (Pillow can only make sRGB). The
    date and ID fields are cleared so that the bytes are the same every time."""
    lcms = ctypes.CDLL(ctypes.util.find_library("lcms2") or "liblcms2.so.2")

    class XyY(ctypes.Structure):
        _fields_ = [("x", ctypes.c_double), ("y", ctypes.c_double), ("Y", ctypes.c_double)]

    lcms.cmsBuildParametricToneCurve.restype = ctypes.c_void_p
    lcms.cmsBuildParametricToneCurve.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.POINTER(ctypes.c_double)]
    lcms.cmsCreateRGBProfile.restype = ctypes.c_void_p
    lcms.cmsCreateRGBProfile.argtypes = [ctypes.POINTER(XyY), ctypes.POINTER(XyY * 3), ctypes.c_void_p * 3]
    lcms.cmsMLUalloc.restype = ctypes.c_void_p
    lcms.cmsMLUalloc.argtypes = [ctypes.c_void_p, ctypes.c_uint32]
    lcms.cmsMLUsetASCII.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p]
    lcms.cmsMLUfree.argtypes = [ctypes.c_void_p]
    lcms.cmsWriteTag.argtypes = [ctypes.c_void_p, ctypes.c_uint32, ctypes.c_void_p]
    lcms.cmsSaveProfileToMem.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.POINTER(ctypes.c_uint32)]
    lcms.cmsCloseProfile.argtypes = [ctypes.c_void_p]
    lcms.cmsFreeToneCurve.argtypes = [ctypes.c_void_p]

    white = XyY(0.3127, 0.3290, 1.0)
    primaries = (XyY * 3)(XyY(0.680, 0.320, 1.0), XyY(0.265, 0.690, 1.0), XyY(0.150, 0.060, 1.0))
    srgb_curve = (ctypes.c_double * 5)(2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045)
    curve = lcms.cmsBuildParametricToneCurve(None, 4, srgb_curve)
    profile = lcms.cmsCreateRGBProfile(ctypes.byref(white), ctypes.byref(primaries), (ctypes.c_void_p * 3)(curve, curve, curve))
    description = lcms.cmsMLUalloc(None, 1)
    lcms.cmsMLUsetASCII(description, b"en", b"US", b"Display P3")
    lcms.cmsWriteTag(profile, 0x64657363, description)  # 'desc'
    lcms.cmsMLUfree(description)
    size = ctypes.c_uint32(0)
    lcms.cmsSaveProfileToMem(profile, None, ctypes.byref(size))
    buffer = ctypes.create_string_buffer(size.value)
    lcms.cmsSaveProfileToMem(profile, buffer, ctypes.byref(size))
    lcms.cmsCloseProfile(profile)
    lcms.cmsFreeToneCurve(curve)
    data = bytearray(buffer.raw[:size.value])
    data[24:36] = bytes(12)   # creation date
    data[84:100] = bytes(16)  # profile ID (all zero: not computed)
    return bytes(data)


def stored_for(photo, orientation, p3):
    """The pixels and JPEG options that show `photo` once the tag (and profile) is applied."""
    method = STORE_FOR_ORIENTATION[orientation]
    stored = photo if method is None else photo.transpose(method)
    exif = Image.Exif()
    exif[0x0112] = orientation
    options = {"exif": exif.tobytes()}
    if p3:
        icc = display_p3_profile()
        stored = ImageCms.profileToProfile(stored, ImageCms.createProfile("sRGB"),
                                           ImageCms.ImageCmsProfile(io.BytesIO(icc)),
                                           renderingIntent=ImageCms.Intent.RELATIVE_COLORIMETRIC, outputMode="RGB")
        options["icc_profile"] = icc
    return stored, options


def make_tagged(task):
    source, path, index, quality = task
    with Image.open(source) as im:
        stored, options = stored_for(im.convert("RGB"), orientation_of(index), in_display_p3(index))
    stored.save(path + ".part", "JPEG", quality=quality, **options)
    os.replace(path + ".part", path)
    return path, os.path.getsize(path), stored.size[0] * stored.size[1]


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
        source_root, tagged_root, quality = TAGGED
        sources = [(folder, w * h) for folder, _, w, h, _ in SETS if folder.startswith(source_root + "/")]
        index = 0  # counts across the folders, so tags and profiles spread over the whole set
        for folder, pixels in sources:
            out = os.path.join(args.out, folder.replace(source_root, tagged_root, 1))
            os.makedirs(out, exist_ok=True)
            names = sorted(os.listdir(os.path.join(args.out, folder)))
            tasks = [(os.path.join(args.out, folder, n), os.path.join(out, n), index + i, quality)
                     for i, n in enumerate(names)]
            index += len(names)
            todo = [t for t in tasks if args.force or not os.path.exists(t[1])]
            pool.map(make_tagged, todo, chunksize=1)
            report(os.path.relpath(out, args.out), [(t[1], os.path.getsize(t[1]), pixels) for t in tasks])
    srgb = os.path.join(args.out, "srgb.icc")
    with open(srgb + ".part", "wb") as f:
        f.write(ImageCms.ImageCmsProfile(ImageCms.createProfile("sRGB")).tobytes())
    os.replace(srgb + ".part", srgb)
    print(f"corpus ready in {args.out} ({time.time() - start:.1f} s)")


if __name__ == "__main__":
    sys.exit(main())
