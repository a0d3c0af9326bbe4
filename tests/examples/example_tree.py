"""What the tests of the cluster examples share: a small tree of photos that
makes four grids of four photos, the grids saved below a folder, and the
environment that puts quillmere-batch on the PATH."""

import os
import struct
import zlib

GRIDS_OF_THE_TREE = 4


def write_png(path, size, rgb):
    """A solid-colour RGB PNG."""
    width, height = size
    rows = b"".join(b"\0" + bytes(rgb) * width for _ in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def make_photos(photos):
    """Eight photos in `photos` and nine in `photos/trip`: two grids each at four a grid."""
    for folder, count in (("", 8), ("trip", 9)):
        os.makedirs(os.path.join(photos, folder), exist_ok=True)
        for i in range(count):
            write_png(os.path.join(photos, folder, f"{i}.png"), (12, 8), (20 * i, 255 - 20 * i, 90))


def grids_below(root):
    """Every file below `root` by its relative path."""
    return sorted(os.path.relpath(os.path.join(path, n), root) for path, _, names in os.walk(root) for n in names)


def batch_environment(batch, home, **variables):
    """A bare environment with `batch`'s folder first on the PATH, and `variables`."""
    path = os.path.dirname(os.path.abspath(batch)) + os.pathsep + os.environ.get("PATH", "")
    return {"PATH": path, "HOME": home, **{name: str(value) for name, value in variables.items()}}
