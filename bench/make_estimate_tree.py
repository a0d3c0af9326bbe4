#!/usr/bin/python3
"""Makes the folder tree that bench/estimate.sh times --estimate on (all files empty):

  TREE/   40 event folders of 50 shoot folders each (2,000 folders with files),
          100,000 image files in all (39 to 61 per folder, mostly .jpg, some
          .JPG and .jpeg) and 10 other files per folder (20,000: sidecars,
          notes, a .gif, names that only look like images, ...);
  MARKS/  2,500 top-level .png files and 200 subfolders: 150 named like shoot
          folders in another case, 50 matching nothing; 0 to 39 .png files
          each, plus a text file (a subfolder with no image is no pool).

A file `.complete` is written last; a tree without it is made again.

Usage: make_estimate_tree.py TREE MARKS
"""

import os
import shutil
import sys

EVENTS, SHOOTS = 40, 50
OTHERS = ["notes.txt", "IMG_0001.xmp", "thumb.gif", "raw.CR2", "photo.jpg.bak",
          "photo.jpgx", ".DS_Store", "cover.tiff", "jpg", "album.json"]


def touch(path):
    with open(path, "wb"):
        pass


def shoot_name(i):
    return f"Shoot_{i:04d}"


def make_tree(tree):
    for e in range(EVENTS):
        for s in range(SHOOTS):
            i = e * SHOOTS + s
            folder = os.path.join(tree, f"Event_{e:02d}", shoot_name(i))
            os.makedirs(folder)
            # Pairs of folders swing by the same amount either way, so the total stays 100,000.
            swing = ((i // 2) * 7) % 23 - 11
            count = 50 + (swing if i % 2 == 0 else -swing)
            for k in range(count):
                ending = ".JPG" if k % 10 == 3 else ".jpeg" if k % 10 == 7 else ".jpg"
                touch(os.path.join(folder, f"IMG_{k:04d}{ending}"))
            for name in OTHERS:
                touch(os.path.join(folder, name))


def make_marks(marks):
    os.makedirs(marks)
    for k in range(2500):
        touch(os.path.join(marks, f"mark_{k:04d}.png"))
    for j in range(200):
        name = shoot_name(j * 13).lower() if j < 150 else f"Unused_{j:03d}"
        folder = os.path.join(marks, name)
        os.makedirs(folder)
        for k in range((j * 17) % 40):
            touch(os.path.join(folder, f"m_{k:02d}.png"))
        touch(os.path.join(folder, "readme.txt"))


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    for path, make in ((sys.argv[1], make_tree), (sys.argv[2], make_marks)):
        if os.path.exists(os.path.join(path, ".complete")):
            continue
        shutil.rmtree(path, ignore_errors=True)
        make(path)
        touch(os.path.join(path, ".complete"))
        print(f"made {path}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
