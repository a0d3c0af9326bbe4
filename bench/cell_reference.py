"""The exact cell of a photo in every fit mode, and the peers' way to it.

A cell is the whole photo scaled to a size with Lanczos3, a window of that cut
out, and with --fit fit that window placed on the background
(engine/grid/cell_placement.h). The reference does this from a full-size
decode in float64 with one rounding at the end, so that it favours no tool's
own arithmetic (Pillow's 8-bit result between its two passes and its integer
coefficients would favour Pillow); the peers do it from their own reduced
decodes: libvips' thumbnail (vipsthumbnail, forced to the size) and Pillow
with draft().
"""

import os
import subprocess
import tempfile

import numpy as np
from PIL import Image

FITS = ("stretch", "fill", "fill-smart", "fit")


def scale_side(side, numerator, denominator):
    """side * numerator / denominator, rounded half up, at least 1."""
    return max(1, (2 * side * numerator + denominator) // (2 * denominator))


def placement(photo, cell, fit):
    """(scaled, window, offset) as the engine places `photo` (w, h) in `cell`:
    the size the whole photo is scaled to, the window (x, y, w, h) of it kept
    (the whole for fill-smart, whose cut is chosen by what it shows) and where
    that lies in the cell."""
    (w, h), (cw, ch) = photo, cell
    wider = w * ch > cw * h

    def scaled_to(by_width):
        return (cw, scale_side(h, cw, w)) if by_width else (scale_side(w, ch, h), ch)

    if fit == "stretch":
        return cell, (0, 0, cw, ch), (0, 0)
    if fit in ("fill", "fill-smart"):
        sw, sh = scaled_to(not wider)
        if fit == "fill-smart":
            return (sw, sh), (0, 0, sw, sh), (0, 0)
        return (sw, sh), ((sw - cw) // 2, (sh - ch) // 2, cw, ch), (0, 0)
    sw, sh = scaled_to(wider)
    return (sw, sh), (0, 0, sw, sh), ((cw - sw) // 2, (ch - sh) // 2)


def lanczos3(t):
    """The Lanczos3 kernel at each of `t`."""
    t = np.abs(t)
    pt = np.pi * np.where(t == 0, 1.0, t)
    return np.where(t == 0, 1.0, np.where(t < 3, 3 * np.sin(pt) * np.sin(pt / 3) / (pt * pt), 0.0))


def lanczos3_matrix(in_size, out_size):
    """The out_size x in_size weights that scale a row of in_size samples to
    out_size with Lanczos3: output x centred on input (x + 0.5) * in/out - 0.5,
    the kernel stretched by the reduction, the taps beyond either edge left
    out and the rest normalised to sum to 1 (as Pillow and the engine do;
    libvips' reduce repeats the edge pixel instead)."""
    scale = in_size / out_size
    stretch = max(scale, 1.0)
    centres = (np.arange(out_size) + 0.5) * scale - 0.5
    weights = lanczos3((np.arange(in_size)[None, :] - centres[:, None]) / stretch)
    return weights / weights.sum(axis=1, keepdims=True)


def _scaled_rows(image, out_rows):
    """`image` (rows, columns, bands) with its rows scaled to out_rows, in float64."""
    weights = lanczos3_matrix(image.shape[0], out_rows)
    out = np.empty((out_rows,) + image.shape[1:])
    step = max(1, (1 << 22) // (image.shape[0] * image.shape[2]))  # 32 MB of float64 at a time
    for x in range(0, image.shape[1], step):
        out[:, x:x + step] = np.tensordot(weights, image[:, x:x + step].astype(np.float64), axes=(1, 0))
    return out


def exact_scaled(full, scaled):
    """`full` (a full-size decode, rows x columns x bands) scaled whole to
    `scaled` (w, h) with separable Lanczos3 in float64, rounded once. The axis
    whose pass costs less on the full image goes first; the order changes
    nothing but the last bits."""
    (w, h), (rows, columns) = scaled, full.shape[:2]
    if h * columns * (rows + w) <= w * rows * (columns + h):
        out = _scaled_rows(_scaled_rows(full, h).transpose(1, 0, 2), w).transpose(1, 0, 2)
    else:
        out = _scaled_rows(_scaled_rows(full.transpose(1, 0, 2), w).transpose(1, 0, 2), h)
    return np.clip(np.rint(out), 0, 255).astype(np.uint8)


def pillow_draft_scaled(path, scaled):
    """Pillow's own shrink-on-load: draft() to the smallest scale at least
    `scaled`, then Lanczos from the box that scale covers."""
    with Image.open(path) as im:
        _, box = im.draft("RGB", scaled)
        return np.asarray(im.convert("RGB").resize(scaled, Image.LANCZOS, box=box))


def vips_scaled(path, scaled):
    """libvips' thumbnail forced to `scaled` (its shrink-on-load, then its
    Lanczos3 reduce), without turning the photo."""
    with tempfile.TemporaryDirectory() as work:
        out = os.path.join(work, "cell.png")
        subprocess.run(["vipsthumbnail", path, "--size", f"{scaled[0]}x{scaled[1]}!", "--no-rotate", "-o", out],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with Image.open(out) as im:
            return np.asarray(im.convert("RGB"))


def window_of(scaled, window):
    x, y, w, h = window
    return scaled[y:y + h, x:x + w]


def best_window(part, scaled):
    """The window of `scaled`, of part's size, that `part` matches best: where
    a smart fill cut it."""
    h, w = part.shape[:2]
    part = part.astype(np.float32)
    best = None
    for y in range(scaled.shape[0] - h + 1):
        for x in range(scaled.shape[1] - w + 1):
            error = float(np.mean((scaled[y:y + h, x:x + w].astype(np.float32) - part) ** 2))
            if best is None or error < best[0]:
                best = (error, (x, y, w, h))
    return best[1]
