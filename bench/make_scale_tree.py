#!/usr/bin/python3
"""Makes the trees bench/scale.py plans on, cheaply: every photo is a hard
link of one small JPEG and every watermark one of one small PNG (of a copy
of it for every 50,000 links, as a file system allows some 65,000 links to
a file), so a tree of a million photos costs its folder entries and little
more. The files linked to lie in a folder beside the tree, TREE.files.

  photo tree  PHOTOS photos in FOLDERS folders of equal size, the folders 100
              to a parent folder (which holds no photo): p000/f00/img_000.jpg
  marks       MARKS watermarks at the folder's top level: mark_00000.png

A file `.complete` is written last; a tree without it is made again.

Usage: make_scale_tree.py PHOTO_TREE PHOTOS FOLDERS [MARK_FOLDER MARKS]
"""

import os
import shutil
import sys

import numpy as np
from PIL import Image

FOLDERS_PER_PARENT = 100
LINKS_PER_FILE = 50_000
PHOTO_SIZE = (320, 240)  # a little larger than scale.py's cells of 200 x 200: cheap to decode
MARK_SIZE = (100, 100)


def photo_folders(photos, folders):
    """(relative folder, photos in it) for every photo folder of the tree."""
    if photos % folders:
        raise ValueError(f"{photos} photos do not split evenly into {folders} folders")
    return [(os.path.join(f"p{i // FOLDERS_PER_PARENT:03d}", f"f{i % FOLDERS_PER_PARENT:02d}"), photos // folders)
            for i in range(folders)]


def made_once(tree, image, format, names):
    """Makes `tree` with a link of `image` (saved as `format`) at each of
    `names` (relative paths, a folder's names together), unless the tree is
    complete already; whether it made it."""
    if os.path.exists(os.path.join(tree, ".complete")):
        return False
    files = os.path.normpath(tree) + ".files"
    for path in (tree, files):
        shutil.rmtree(path, ignore_errors=True)
        os.makedirs(path)
    image.save(os.path.join(files, "0"), format)
    for k, name in enumerate(names):
        source = os.path.join(files, str(k // LINKS_PER_FILE))
        if not os.path.exists(source):
            shutil.copyfile(os.path.join(files, "0"), source)
        os.makedirs(os.path.join(tree, os.path.dirname(name)), exist_ok=True)
        os.link(source, os.path.join(tree, name))
    open(os.path.join(tree, ".complete"), "wb").close()
    return True


def make_photo_tree(tree, photos, folders):
    rng = np.random.default_rng(20240611)
    photo = Image.fromarray(rng.integers(0, 256, (PHOTO_SIZE[1], PHOTO_SIZE[0], 3), dtype=np.uint8), "RGB")
    names = (os.path.join(folder, f"img_{k:03d}.jpg") for folder, count in photo_folders(photos, folders)
             for k in range(count))
    return made_once(tree, photo, "JPEG", names)


def make_mark_folder(folder, marks):
    mark = Image.new("RGBA", MARK_SIZE, (255, 255, 255, 96))
    return made_once(folder, mark, "PNG", (f"mark_{k:05d}.png" for k in range(marks)))


def main():
    if len(sys.argv) not in (4, 6):
        sys.exit(__doc__)
    if make_photo_tree(sys.argv[1], int(sys.argv[2]), int(sys.argv[3])):
        print(f"made {sys.argv[1]}")
    if len(sys.argv) == 6 and make_mark_folder(sys.argv[4], int(sys.argv[5])):
        print(f"made {sys.argv[4]}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
