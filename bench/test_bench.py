#!/usr/bin/python3
"""Checks of the benchmark's own arithmetic, so that a wrong figure is never
blamed on the tools: grid geometry, the exact cell the real-photograph check
measures small cells against, the floor's decode scale, the peers' plan,
the marks' places (and that sharp and quillmere-batch, when installed and
built, lay them where Pillow does), the Python estimate, Pillow's search for
a file size and the check of size limits, the system-call counts per grid and
per job, the comparison of shards with a single run and the scale trees.
Runs in a few seconds, times nothing.

Usage: /usr/bin/python3 bench/test_bench.py
"""

import argparse
import os
import subprocess
import sys
import tempfile
import unittest

import numpy as np
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "peers"))
sys.path.insert(0, HERE)
import cell_reference  # noqa: E402
import estimate_reference  # noqa: E402
import floor_plan  # noqa: E402
import gridplan  # noqa: E402
import make_corpus  # noqa: E402
import make_scale_tree  # noqa: E402
import pillow_plain  # noqa: E402
import shards  # noqa: E402
import syscalls  # noqa: E402
from check_outputs import psnr, read_log, size_problems, text_mask  # noqa: E402

SHARP = os.path.join(HERE, "peers", "sharp")
BATCH = os.path.join(os.path.dirname(HERE), "build", "release", "cli", "quillmere-batch")


def touch(path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    open(path, "wb").close()


def peer_args(*argv):
    parser = argparse.ArgumentParser()
    gridplan.add_options(parser)
    return parser.parse_args(argv)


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


class ExactCellTest(unittest.TestCase):
    def test_lanczos3_in_float_agrees_with_pillow_to_its_rounding(self):
        # Pillow rounds to 8 bits between its passes and uses integer
        # coefficients: a level now and then, never more. A wrong centre, a
        # kernel not stretched or edge taps not normalised would differ by
        # tens of levels on this noise (kept off 0 and 255, where Pillow's
        # clipping between the passes would differ on its own).
        noise = np.random.default_rng(7).integers(64, 192, (61, 97, 3), dtype=np.uint8)
        for scaled in [(23, 17), (97, 20), (7, 61), (50, 50), (130, 90)]:
            with self.subTest(scaled=scaled):
                ours = cell_reference.exact_scaled(noise, scaled).astype(int)
                pillows = np.asarray(Image.fromarray(noise).resize(scaled, Image.LANCZOS)).astype(int)
                self.assertEqual(ours.shape, pillows.shape)
                self.assertLessEqual(np.abs(ours - pillows).max(), 1)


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
            args = peer_args("--input", os.path.join(d, "in"), "--output", os.path.join(d, "out"),
                             "--watermark", os.path.join(d, "marks"), "--bg", "black")
            plan = gridplan.make_plan(args)
        rel = lambda p: os.path.relpath(p, d)  # noqa: E731
        self.assertEqual([(rel(t.output), [os.path.basename(s) for s in t.sources], os.path.basename(t.watermark))
                          for t in plan.tasks],
                         [("out/in/x/1.jpg", ["a.JPG", "b.jpg"], "m1.png"),
                          ("out/in/x/y/2.jpg", ["1.png", "2.webp"], "m2.png"),
                          ("out/in/x/y/3.jpg", ["3.jpg", "4.jpg"], "m1.png")])


class MarkTest(unittest.TestCase):
    def test_places_as_the_engine_rounds_them(self):
        cases = [
            # area, stored mark, style, place (left, top, width, height)
            ((1080, 1920), (1000, 1000), gridplan.MarkStyle("bottom-right", 20, 3, 60), (832, 1672, 216, 216)),
            ((535, 955), (1000, 1000), gridplan.MarkStyle("bottom-right", 20, 3, 60, "cells"), (412, 832, 107, 107)),
            ((600, 1200), (1000, 500), gridplan.MarkStyle("top-left", 50, 3), (18, 18, 300, 150)),
            ((600, 1200), (1000, 500), gridplan.MarkStyle("top", 50, 0), (150, 0, 300, 150)),
            # too high for the room the margins leave: as high as the room, centred
            ((600, 400), (100, 1000), gridplan.MarkStyle("center", 50, 3), (281, 12, 38, 376)),
            ((600, 400), (100, 1000), gridplan.MarkStyle("full"), (0, 0, 600, 400)),
        ]
        for area, mark, style, place in cases:
            with self.subTest(area=area, style=style):
                self.assertEqual(gridplan.mark_place(area, mark, style), place)

    def test_cells_on_the_upscaled_grid_round_down(self):
        g = gridplan.Geometry(101, 41, 4, 2, 1.5)
        self.assertEqual(gridplan.mark_areas("cells", g, g.out_size),
                         [(0, 0, 73, 28), (76, 0, 73, 28), (0, 31, 73, 28), (76, 31, 73, 28)])
        self.assertEqual(gridplan.mark_areas("grid", g, g.out_size), [(0, 0, 151, 61)])

    def test_text_placeholders(self):
        self.assertEqual(gridplan.filled_text("Shop {number} {{x}}", 12), "Shop 12 {x}")
        with self.assertRaises(ValueError):
            gridplan.filled_text("{folder}", 1)


class MarkedGridTest(unittest.TestCase):
    """A grey grid with an opaque blue mark and a text on every cell: where the
    peers put them, and that the check's mask holds the text."""

    OPTIONS = ("--per", "2", "--size", "400x200", "--gap", "0", "--bg", "white", "--mark-place", "bottom-right",
               "--mark-size", "10", "--mark-opacity", "50", "--mark-on", "cells", "--mark-text", "Shop {number}",
               "--text-place", "bottom-left", "--text-size", "20")

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        d = self.dir.name
        for name in ("a.png", "b.png"):
            touch(os.path.join(d, "in", name))
            Image.new("RGB", (40, 40), (128, 128, 128)).save(os.path.join(d, "in", name))
        touch(os.path.join(d, "marks", "m.png"))
        Image.new("RGBA", (100, 50), (0, 0, 255, 255)).save(os.path.join(d, "marks", "m.png"))
        self.args = ("--input", os.path.join(d, "in"), "--watermark", os.path.join(d, "marks")) + self.OPTIONS

    def tearDown(self):
        self.dir.cleanup()

    def made_by(self, *command):
        out = os.path.join(self.dir.name, "out")
        subprocess.run([*command, *self.args, "--output", out], check=True, stdout=subprocess.DEVNULL)
        with Image.open(os.path.join(out, "in", "1.jpg")) as im:
            return np.asarray(im.convert("RGB"), dtype=int)

    def test_pillow_lays_the_mark_at_its_opacity_and_the_text_inside_its_box(self):
        plan = gridplan.make_plan(peer_args(*self.args, "--output", "unused"))
        grid = np.asarray(pillow_plain.compose(plan.tasks[0].sources, plan.tasks[0].watermark, plan.geometry,
                                               plan.background, mark=plan.mark, text=plan.tasks[0].text,
                                               text_style=plan.text), dtype=int)
        _, _, boxes = pillow_plain.text_places("Shop 1", plan.geometry.out_size, plan.geometry, plan.mark, plan.text)
        inked = np.zeros(grid.shape[:2], dtype=bool)
        for x, y, w, h in boxes:
            inked[y:y + h, x:x + w] = True
        self.assertTrue((grid[~inked] != 128).any(axis=1).any())  # the marks
        for top in (0, 100):  # each cell: 400x100, margin 3, the mark 40x20 at the bottom right
            mark = np.argwhere((grid[top:top + 100] != 128).any(axis=2) & ~inked[top:top + 100])
            self.assertEqual((mark.min(axis=0).tolist(), mark.max(axis=0).tolist()), ([77, 357], [96, 396]))
            # blue at 50 % over grey: (0, 0, 255) * 128/255 + 128 * 127/255
            np.testing.assert_allclose(grid[top + 87, 377], (64, 64, 192), atol=1)
            ink = np.argwhere((grid[top:top + 100, :200] != 128).any(axis=2))
            self.assertTrue(len(ink) and inked[top:top + 100, :200][tuple(ink.T)].all())

    def test_sharp_and_quillmere_batch_do_what_pillow_does(self):
        pillow = self.made_by("/usr/bin/python3", os.path.join(HERE, "peers", "pillow_plain.py"))
        plan = gridplan.make_plan(peer_args(*self.args, "--output", "unused"))
        keep = text_mask(1, plan.geometry, plan.mark, plan.text)
        tools = {"sharp": (os.path.isdir(os.path.join(SHARP, "node_modules")),
                           ["node", os.path.join(SHARP, "grid.js")]),
                 "quillmere-batch": (os.access(BATCH, os.X_OK), [BATCH])}
        for name, (present, command) in tools.items():
            with self.subTest(name):
                if not present:
                    self.skipTest(f"{name} is missing")
                grid = self.made_by(*command)
                self.assertGreater(psnr(grid, pillow, keep), 40)
                self.assertLess(psnr(grid, pillow, ~keep), 30)  # a text there too, not drawn quite alike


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


class SizeLimitTest(unittest.TestCase):
    def search(self, highest, limit, size=lambda q: 1000 + 40 * q):
        tried = []

        def encode(quality):
            tried.append(quality)
            return b"x" * size(quality)
        data, quality, fits = pillow_plain.fitted(encode, highest, limit)
        self.assertEqual(len(data), size(quality))
        self.assertLessEqual(len(tried), 7)
        self.assertEqual(len(tried), len(set(tried)))
        return quality, fits

    def test_the_highest_quality_that_fits(self):
        cases = [
            # highest, limit, quality, fits
            (95, 1000 + 40 * 63, 63, True),
            (95, 1000 + 40 * 63 + 39, 63, True),
            (95, 10 ** 6, 95, True),
            (95, 1000 + 40 * 10, 10, True),
            (95, 1000 + 40 * 10 - 1, 10, False),  # saved at the lowest quality, marked as too large
            (60, 1000 + 40 * 80, 60, True),
            (5, 100, 5, False),
        ]
        for highest, limit, quality, fits in cases:
            with self.subTest(highest=highest, limit=limit):
                self.assertEqual(self.search(highest, limit), (quality, fits))

    def test_files_above_the_limit_must_be_logged_as_too_large(self):
        with tempfile.TemporaryDirectory() as d:
            paths = [os.path.join(d, f"{n}.jpg") for n in (1, 2, 3)]
            for path, size in zip(paths, (150_000, 150_001, 160_000)):
                with open(path, "wb") as f:
                    f.write(bytes(size))
            log = os.path.join(d, "log")
            with open(log, "w", encoding="utf-8") as f:
                # quillmere-batch's line, then the Pillow peers' own
                f.write(f"⚠ Too large: {paths[1]} does not fit in 150 KB even at quality 10; saved at that "
                        f"quality, 151 KB.\n")
                noise = np.random.default_rng(1).integers(0, 256, (128, 128, 3), dtype=np.uint8)
                warning = pillow_plain.save(Image.fromarray(noise), paths[2] + ".part", gridplan.Encoding(max_kb=1))
                f.write(warning.replace(".part", "") + "\n")
            os.remove(paths[2] + ".part")
            _, too_large = read_log(log)
            self.assertEqual(size_problems(paths, 150, too_large), [])
            self.assertEqual(len(size_problems(paths, 150, set())), 1)
            self.assertIn("2 file(s)", size_problems(paths, 150, set())[0])


class SyscallTest(unittest.TestCase):
    SUMMARY = """% time     seconds  usecs/call     calls    errors syscall
------ ----------- ----------- --------- --------- ------------------
 98.21    4.710341         480      9810      1156 futex
  0.22    0.010640         272        39           clone3
  0.01    0.000100          50         2           clone
  0.02    0.001015          78        13           madvise
------ ----------- ----------- --------- --------- ------------------
100.00    4.796241         402     11919      1177 total
"""

    def test_counts_per_grid_and_per_job(self):
        counts = syscalls.call_counts(self.SUMMARY)
        self.assertEqual(counts, {"futex": 9810, "clone3": 39, "clone": 2, "madvise": 13})
        # 10 grids cost 68 creations and 40 grids 188: 4 per grid, 28 for the job.
        self.assertEqual(syscalls.per_grid_and_job((10, 68), (40, 188)), (4.0, 28.0))
        self.assertEqual(syscalls.per_grid_and_job((10, 30), (40, 30)), (0.0, 30.0))


class ShardsTest(unittest.TestCase):
    def test_the_union_of_the_shards_against_the_single_run(self):
        with tempfile.TemporaryDirectory() as d:
            single, sharded = os.path.join(d, "single"), os.path.join(d, "shards")
            for root, files in ((single, {"a/1.jpg": b"one", "a/2.jpg": b"two", "b/3.jpg": b"three"}),
                                (sharded, {"a/1.jpg": b"one", "a/2.jpg": b"TWO", "b/4.jpg": b"four"})):
                for name, data in files.items():
                    touch(os.path.join(root, name))
                    with open(os.path.join(root, name), "wb") as f:
                        f.write(data)
            self.assertEqual(shards.differences(single, sharded),
                             {"only_single": ["b/3.jpg"], "only_shards": ["b/4.jpg"], "different": ["a/2.jpg"]})
            self.assertEqual(shards.differences(single, single),
                             {"only_single": [], "only_shards": [], "different": []})


class ScaleTreeTest(unittest.TestCase):
    def test_folders_and_links(self):
        folders = make_scale_tree.photo_folders(1_000_000, 10_000)
        self.assertEqual((len(folders), folders[0], folders[-1]), (10_000, ("p000/f00", 100), ("p099/f99", 100)))
        with self.assertRaises(ValueError):
            make_scale_tree.photo_folders(1_000, 7)
        with tempfile.TemporaryDirectory() as d:
            tree = os.path.join(d, "tree")
            saved, make_scale_tree.LINKS_PER_FILE = make_scale_tree.LINKS_PER_FILE, 3
            try:
                self.assertTrue(make_scale_tree.make_photo_tree(tree, 8, 2))
                self.assertFalse(make_scale_tree.make_photo_tree(tree, 8, 2))  # complete: kept
            finally:
                make_scale_tree.LINKS_PER_FILE = saved
            photos = [os.path.join(p, n) for p, _, names in os.walk(tree) for n in names if n.endswith(".jpg")]
            self.assertEqual(len(photos), 8)
            self.assertEqual(sorted(os.listdir(tree + ".files")), ["0", "1", "2"])
            # three links to each of the first two files, two to the last, and each file itself
            self.assertEqual(sorted(os.stat(p).st_nlink for p in photos), [3] * 2 + [4] * 6)
            self.assertEqual(estimate_reference.estimate(tree, 2), 4)


if __name__ == "__main__":
    unittest.main()
