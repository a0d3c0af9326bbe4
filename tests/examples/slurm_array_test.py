#!/usr/bin/python3
"""Runs the Slurm example on a real Slurm: examples/cluster/quillmere-array.sbatch
is submitted as it is, with only the variables its comments name set, over a
small tree of photos. The array's grids must be those of one run byte for
byte and its records must list each once; an array cancelled midway and
submitted again keeps the grids saved (the same files, untouched) and makes
the rest; a task run again, requeued or submitted alone, remakes only its own
grids, and its log keeps every attempt.

Run it through scripts/with-slurm.sh, which starts the Slurm and sets SLURM_CONF.

Usage: slurm_array_test.py EXAMPLES_DIR QUILLMERE_BATCH
"""

import csv
import filecmp
import glob
import os
import subprocess
import sys
import tempfile
import time
import unittest

from example_tree import GRIDS_OF_THE_TREE, batch_environment, grids_below, make_photos

SCRIPT = BATCH = ""
TASKS = 4  # the script's own --array=1-4
DEADLINE = 120  # seconds; only against a hang
ENDED = {"COMPLETED", "FAILED", "CANCELLED", "TIMEOUT", "OUT_OF_MEMORY", "NODE_FAIL", "BOOT_FAIL", "DEADLINE",
         "PREEMPTED"}


def slurm(*command, **options):
    """The output of a Slurm command, which must succeed."""
    done = subprocess.run(command, capture_output=True, text=True, **options)
    if done.returncode != 0:
        raise AssertionError(f"{' '.join(command)}: {done.stderr}")
    return done.stdout


def task_states(job):
    """The state and exit code of each task of the array `job` by its task ID
    ("2-4" for tasks that have not been started, which Slurm keeps as one)."""
    states = {}
    for line in slurm("scontrol", "--oneliner", "show", "job", job).splitlines():
        fields = dict(field.split("=", 1) for field in line.split() if "=" in field)
        states[fields["ArrayTaskId"]] = (fields["JobState"], fields["ExitCode"])
    return states


def wait_until(condition, what):
    deadline = time.monotonic() + DEADLINE
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(f"Slurm did not get there in {DEADLINE} s: {what}")
        time.sleep(0.2)


def wait_for_end(job):
    wait_until(lambda: not slurm("squeue", "--noheader", "--format=%i", f"--jobs={job}").strip(), f"job {job} ended")


def read(path):
    with open(path) as f:
        return f.read()


def record_rows(path):
    """The rows of a record, its seed line left out."""
    with open(path, newline="") as f:
        return list(csv.DictReader(line for line in f if not line.startswith("#")))


class SlurmArrayTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temporary = tempfile.TemporaryDirectory()
        cls.dir = cls.temporary.name
        cls.photos = os.path.join(cls.dir, "photos")
        make_photos(cls.photos)
        # The same script as the one shard of one, outside Slurm.
        cls.whole = os.path.join(cls.dir, "whole")
        variables = {"SLURM_ARRAY_TASK_ID": 1, "QUILLMERE_SHARDS": 1, "QUILLMERE_PHOTOS": cls.photos,
                     "QUILLMERE_GRIDS": cls.whole}
        subprocess.run(["bash", SCRIPT], env=batch_environment(BATCH, cls.dir, **variables), check=True,
                       capture_output=True)

    @classmethod
    def tearDownClass(cls):
        cls.temporary.cleanup()

    def submit(self, grids, *options, **variables):
        """Submits the script from the temporary folder, where the tasks' logs go."""
        environment = dict(os.environ, QUILLMERE_BATCH=BATCH, QUILLMERE_PHOTOS=self.photos, QUILLMERE_GRIDS=grids,
                           **variables)
        return slurm("sbatch", "--parsable", *options, SCRIPT, cwd=self.dir, env=environment).strip().split(";")[0]

    def log(self, job, task):
        return read(os.path.join(self.dir, f"quillmere-grids-{job}_{task}.log"))

    def assert_completed(self, job, tasks):
        logs = "".join(read(log) for log in sorted(glob.glob(os.path.join(self.dir, f"*-{job}_*.log"))))
        self.assertEqual(task_states(job), {str(k): ("COMPLETED", "0:0") for k in tasks}, logs)

    def assert_grids_of_one_run(self, grids):
        self.assertEqual(grids_below(grids), grids_below(self.whole))
        self.assertEqual(len(grids_below(grids)), GRIDS_OF_THE_TREE)
        for name in grids_below(self.whole):
            self.assertTrue(filecmp.cmp(os.path.join(self.whole, name), os.path.join(grids, name), shallow=False),
                            name)

    def shard_grids(self, grids, task):
        """The grids that task K's record lists, by their paths below `grids`."""
        rows = record_rows(os.path.join(grids + "-records", f"record-{task}-of-{TASKS}.csv"))
        return [os.path.join("photos", row["file"]) for row in rows]

    @staticmethod
    def stats(grids, names):
        return {name: (s.st_ino, s.st_mtime_ns) for name in names for s in [os.stat(os.path.join(grids, name))]}

    def test_array_makes_the_grids_of_one_run(self):
        grids = os.path.join(self.dir, "grids-whole-array")
        job = self.submit(grids)
        wait_for_end(job)
        self.assert_completed(job, range(1, TASKS + 1))
        self.assert_grids_of_one_run(grids)
        # The records lie beside the grids and list each grid once.
        self.assertEqual(grids_below(grids + "-records"), [f"record-{k}-of-{TASKS}.csv" for k in range(1, TASKS + 1)])
        listed = [name for k in range(1, TASKS + 1) for name in self.shard_grids(grids, k)]
        self.assertEqual(sorted(listed), grids_below(grids))
        for k in range(1, TASKS + 1):
            self.assertIn(f"shard {k}/{TASKS}, attempt 1,", self.log(job, k))

    def test_cancelled_array_resumes_when_submitted_again(self):
        grids = os.path.join(self.dir, "grids-cancelled")
        # Only task 1 is let go; the array is cancelled once it has ended.
        job = self.submit(grids, "--hold")
        slurm("scontrol", "release", f"{job}_1")
        wait_until(lambda: task_states(job).get("1", ("",))[0] in ENDED, "task 1 ended")
        slurm("scancel", job)
        wait_for_end(job)
        self.assertEqual(task_states(job)["1"], ("COMPLETED", "0:0"))
        kept = grids_below(grids)
        self.assertEqual(kept, self.shard_grids(grids, 1))
        self.assertTrue(0 < len(kept) < GRIDS_OF_THE_TREE)
        before = self.stats(grids, kept)

        again = self.submit(grids)
        wait_for_end(again)
        self.assert_completed(again, range(1, TASKS + 1))
        self.assert_grids_of_one_run(grids)
        self.assertEqual(self.stats(grids, kept), before)
        self.assertEqual(self.shard_grids(grids, 1), kept)  # kept grids are listed too

    def test_task_run_again_remakes_only_its_grids_and_keeps_its_log(self):
        grids = os.path.join(self.dir, "grids-again")
        job = self.submit(grids)
        wait_for_end(job)
        self.assert_completed(job, range(1, TASKS + 1))
        lost = self.shard_grids(grids, 2) + self.shard_grids(grids, 3)
        for name in lost:
            os.remove(os.path.join(grids, name))
        untouched = self.stats(grids, grids_below(grids))

        # Task 2 requeued, started now rather than after Slurm's delay for a requeued job.
        slurm("scontrol", "requeue", f"{job}_2")
        slurm("scontrol", "update", f"JobId={job}_2", "StartTime=now")
        wait_for_end(job)
        self.assert_completed(job, range(1, TASKS + 1))
        log = self.log(job, 2)
        self.assertLess(log.index(f"shard 2/{TASKS}, attempt 1,"), log.index(f"shard 2/{TASKS}, attempt 2,"), log)
        # Task 3 submitted alone.
        alone = self.submit(grids, "--array=3", QUILLMERE_SHARDS=str(TASKS))
        wait_for_end(alone)
        self.assert_completed(alone, [3])

        self.assert_grids_of_one_run(grids)
        self.assertEqual(self.stats(grids, untouched), untouched)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    SCRIPT = os.path.abspath(os.path.join(sys.argv[1], "quillmere-array.sbatch"))
    BATCH = os.path.abspath(sys.argv[2])
    unittest.main(argv=sys.argv[:1])
