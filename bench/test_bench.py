#!/usr/bin/python3
"""Checks of the benchmark's own arithmetic, so that a wrong figure is never
blamed on the tools: grid geometry, the floor's decode scale, the peers' plan
and the Python estimate. Runs in a few seconds, times nothing.

Usage: /usr/bin/python3 bench/test_bench.py
"""

import os
import sys
import tempfile
import unittest
from types import SimpleNamespace

import numpy as np
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "peers"))
sys.path.insert(0, HERE)
import estimate_reference  # noqa: E402
import floor_plan  # noqa: E402
import gridplan  # noqa: E402
import make_corpus  # noqa: E402
import pillow_plain  # noqa: E402


def touch(path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    open(path, "wb").close()


class GeometryTest(unittest.TestCase):
    def test_four_per_grid_with_gap(self):
        g = gridplan.Geometry(1080, 1920, 4, 10)
        self.assertEqual(g.cell, (535, 955))
        self.assertEqual([g.origin(i) for i in range(4)], [(0, 0), (545, 0), (0, 965), (545, 965)])

    def test_leftover_pixels_keep_the_background(self):
        # 3 columns of (101 - 2*2) // 3 = 32 leave one column of background at the right.
        g = gridplan.Geometry(101, 41, 6, 2)
        self.assertEqual(g.cell, (32, 19))
        with tempfile.TemporaryDirectory() as d:
            src = os.path.join(d, "a.png")
            Image.new("RGBA", (50, 30), (10, 200, 30, 0)).save(src)  # transparent: alpha must be dropped
            grid = np.asarray(pillow_plain.compose([src] * 6, None, g, "white"))
        self.assertTrue((grid[:, 100] == 255).all())        # leftover column
        self.assertTrue((grid[19:21, :] == 255).all())      # gap between the rows
        self.assertEqual(tuple(grid[0, 0]), (10, 200, 30))  # the cell, opaque

    def test_upscale_drops_fractions(self):
        g = gridplan.Geometry(600, 1200, 2, 0, 1.5)
        self.assertEqual(g.out_size, (900, 1800))
        self.assertEqual(gridplan.Geometry(601, 1201, 2, 0, 1.5).out_size, (901, 1801))
        self.assertEqual(g.out_cell_box(1), (0, 900, 900, 1800))


class FillTest(unittest.TestCase):
    def test_centred_box_with_the_cell_aspect(self):
        cases = [
            # source, cell, box in source pixels
            ((4000, 3000), (535, 955), (4000 / 2 - 1500 * 535 / 955, 0.0, 4000 / 2 + 1500 * 535 / 955, 3000.0)),
            ((3000, 4000), (600, 400), (0.0, 1000.0, 3000.0, 3000.0)),
            ((800, 400), (200, 100), (0.0, 0.0, 800.0, 400.0)),
        ]
        for source, cell, box in cases:
            with self.subTest(source=source, cell=cell):
                for got, want in zip(gridplan.fill_box(source, cell), box):
                    self.assertAlmostEqual(got, want)

    def test_decode_must_cover_the_cell_after_the_crop(self):
        self.assertEqual(gridplan.covering_size((4000, 3000), (535, 955), "stretch"), (535, 955))
        self.assertEqual(gridplan.covering_size((4000, 3000), (535, 955), "fill"), (1274, 955))
        self.assertEqual(gridplan.covering_size((3000, 4000), (600, 400), "fill"), (600, 800))

    def test_fill_shows_the_centre(self):
        # A square cell filled from a 2:1 source shows its middle half: blue here, red only
        # beyond the kernel's reach outside it.
        src = Image.new("RGB", (400, 200), (255, 0, 0))
        src.paste((0, 0, 255), (60, 0, 340, 200))
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "a.png")
            src.save(path)
            cell = np.asarray(pillow_plain.open_cell(path, (50, 50), gridplan.CellWork("fill")))
        self.assertTrue((cell[:, :, 0] < 8).all() and (cell[:, :, 2] > 247).all())


class TaggedCorpusTest(unittest.TestCase):
    def test_every_tag_and_profile_shows_the_photo_as_made(self):
        # A small photo with a distinct colour in each corner, stored for each tag with and without
        # Display P3, must come back upright and in sRGB through the reference's own preparation.
        photo = Image.new("RGB", (64, 48), (120, 130, 140))
        for corner, color in (((0, 0), (200, 40, 40)), ((48, 0), (40, 200, 40)), ((0, 32), (40, 40, 200))):
            photo.paste(color, corner + (corner[0] + 16, corner[1] + 16))
        work = gridplan.CellWork(upright=True, srgb=True)
        with tempfile.TemporaryDirectory() as d:
            for orientation in range(1, 9):
                for p3 in (False, True):
                    with self.subTest(orientation=orientation, p3=p3):
                        stored, options = make_corpus.stored_for(photo, orientation, p3)
                        path = os.path.join(d, "t.png")
                        stored.save(path, "PNG", **options)
                        with Image.open(path) as im:
                            back = pillow_plain.prepared(im, work)
                        self.assertEqual(back.size, photo.size)
                        diff = np.abs(np.asarray(back, dtype=int) - np.asarray(photo, dtype=int))
                        self.assertLessEqual(diff.max(), 3)
                        if p3:  # the stored pixels really are in another colour space
                            plain, _ = make_corpus.stored_for(photo, orientation, False)
                            self.assertGreater(np.abs(np.asarray(stored, dtype=int) - np.asarray(plain, dtype=int)).max(), 10)


class FloorScaleTest(unittest.TestCase):
    def test_smallest_eighth_covering_the_cell(self):
        self.assertEqual(floor_plan.scale_eighths((4000, 3000), (535, 955)), 3)
        self.assertEqual(floor_plan.scale_eighths((1200, 800), (600, 600)), 6)
        self.assertEqual(floor_plan.scale_eighths((4000, 3000), (500, 375)), 1)
        self.assertEqual(floor_plan.scale_eighths((100, 100), (600, 600)), 8)


class PlanTest(unittest.TestCase):
    def test_folders_names_numbers_and_marks(self):
        with tempfile.TemporaryDirectory() as d:
            for name in ("b.jpg", "a.JPG", "c.jpeg", "notes.txt"):
                touch(os.path.join(d, "in", "x", name))
            for name in ("1.png", "2.webp", "3.jpg", "4.jpg", "5.png"):
                touch(os.path.join(d, "in", "x", "y", name))
            touch(os.path.join(d, "in", "lonely.jpg"))
            for name in ("m2.png", "m1.png"):
                touch(os.path.join(d, "marks", name))
            args = SimpleNamespace(input=os.path.join(d, "in"), output=os.path.join(d, "out"),
                                   watermark=os.path.join(d, "marks"), per=2, size="600x1200", gap=0,
                                   bg="black", upscale=1.0, requested=100, fit="stretch", upright=False,
                                   srgb=False)
            plan = gridplan.make_plan(args)
        rel = lambda p: os.path.relpath(p, d)  # noqa: E731
        self.assertEqual([(rel(t.output), [os.path.basename(s) for s in t.sources], os.path.basename(t.watermark))
                          for t in plan.tasks],
                         [("out/in/x/1.jpg", ["a.JPG", "b.jpg"], "m1.png"),
                          ("out/in/x/y/2.jpg", ["1.png", "2.webp"], "m2.png"),
                          ("out/in/x/y/3.jpg", ["3.jpg", "4.jpg"], "m1.png")])


class EstimateTest(unittest.TestCase):
    def test_pools_and_the_shared_top_level(self):
        with tempfile.TemporaryDirectory() as d:
            tree, marks = os.path.join(d, "tree"), os.path.join(d, "marks")
            for i in range(7):
                touch(os.path.join(tree, "Cats", f"{i}.JPG"))       # capacity 3, pool of 2
            for i in range(5):
                touch(os.path.join(tree, "dogs", f"{i}.webp"))      # capacity 2, pool of 9
            for i in range(9):
                touch(os.path.join(tree, "dogs", "birds", f"{i}.png"))  # capacity 4, top level
            os.makedirs(os.path.join(tree, "dogs", "fake.jpg"))    # a folder, not an image
            touch(os.path.join(tree, "dogs", "x.gif"))
            for i in range(5):
                touch(os.path.join(tree, "fish", f"{i}.jpeg"))      # capacity 2, top level
            os.symlink(os.path.join(tree, "fish"), os.path.join(tree, "link"))  # not followed
            for i in range(2):
                touch(os.path.join(marks, "cats", f"{i}.png"))
            for i in range(9):
                touch(os.path.join(marks, "DOGS", f"{i}.png"))
            touch(os.path.join(marks, "empty", "readme.txt"))       # no image: no pool
            for i in range(5):
                touch(os.path.join(marks, f"{i}.png"))
            self.assertEqual(estimate_reference.estimate(tree, 2), 3 + 2 + 4 + 2)
            self.assertEqual(estimate_reference.estimate(tree, 4), 1 + 1 + 2 + 1)
            # cats: min(3, 2); dogs: min(2, 9); birds and fish share 5 top-level marks: min(6, 5).
            self.assertEqual(estimate_reference.estimate(tree, 2, marks), 2 + 2 + 5)


if __name__ == "__main__":
    unittest.main()
