#!/usr/bin/python3
"""Checks the cluster examples of examples/cluster: the Slurm script must pass
`bash -n` and the Kubernetes Job must have what an Indexed Job of shards
needs; then each is run shard by shard as Slurm or Kubernetes would run it
(their variables set, quillmere-batch on the PATH, the shared folders in a
temporary folder holding a small tree of photos), and the shards' grids
together must be those of the same example run as one shard of one, byte
for byte.

Usage: cluster_examples_test.py EXAMPLES_DIR QUILLMERE_BATCH
"""

import filecmp
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

import yaml

EXAMPLES = BATCH = ""
# Kubernetes' own name for the part of an object that says what is wanted of it.
DESIRED = "spec"
SHARDS = 3  # four grids of the tree below: one shard makes two


def write_png(path, size, rgb):
    """A solid-colour RGB PNG."""
    width, height = size
    rows = b"".join(b"\0" + bytes(rgb) * width for _ in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def grids_below(root):
    """Every saved grid below `root` by its relative path (the records left out)."""
    return sorted(os.path.relpath(os.path.join(path, n), root) for path, _, names in os.walk(root)
                  for n in names if not n.endswith(".csv"))


def indexed_job():
    with open(os.path.join(EXAMPLES, "quillmere-indexed-job.yaml")) as f:
        return yaml.safe_load(f)


class ClusterExamplesTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.photos = os.path.join(self.dir.name, "shared", "photos")
        for folder, count in (("", 8), ("trip", 9)):
            os.makedirs(os.path.join(self.photos, folder), exist_ok=True)
            for i in range(count):
                write_png(os.path.join(self.photos, folder, f"{i}.png"), (12, 8), (20 * i, 255 - 20 * i, 90))

    def tearDown(self):
        self.dir.cleanup()

    def run_shards(self, run_one, count):
        """The grids that run_one(k, count, output) makes for k = 1 to count, in one folder."""
        grids = os.path.join(self.dir.name, "shared", f"grids-{count}")
        for k in range(1, count + 1):
            done = run_one(k, count, grids)
            self.assertEqual(done.returncode, 0, done.stderr)
        self.assertTrue(os.path.isfile(os.path.join(grids, f"record-1-of-{count}.csv")))
        return grids

    def assert_shards_make_one_run(self, run_one):
        whole = self.run_shards(run_one, 1)
        sharded = self.run_shards(run_one, SHARDS)
        self.assertEqual(len(grids_below(whole)), 4)
        self.assertEqual(grids_below(sharded), grids_below(whole))
        for name in grids_below(whole):
            self.assertTrue(filecmp.cmp(os.path.join(whole, name), os.path.join(sharded, name), shallow=False), name)

    def environment(self, **variables):
        path = os.path.dirname(os.path.abspath(BATCH)) + os.pathsep + os.environ.get("PATH", "")
        return {"PATH": path, "HOME": self.dir.name, **variables}

    def test_slurm_script_reads_and_its_array_counts_from_one(self):
        script = os.path.join(EXAMPLES, "quillmere-array.sbatch")
        subprocess.run(["bash", "-n", script], check=True)
        with open(script) as f:
            self.assertRegex(f.read(), r"(?m)^#SBATCH --array=1-\d+$")

    def test_slurm_tasks_make_the_grids_of_one_run(self):
        script = os.path.join(EXAMPLES, "quillmere-array.sbatch")

        def task(k, count, grids):
            variables = {"SLURM_ARRAY_TASK_ID": k, "SLURM_ARRAY_TASK_MIN": 1, "SLURM_ARRAY_TASK_MAX": count,
                         "SLURM_ARRAY_TASK_COUNT": count, "QUILLMERE_PHOTOS": self.photos, "QUILLMERE_GRIDS": grids}
            return subprocess.run(["bash", script], env=self.environment(**{n: str(v) for n, v in variables.items()}),
                                  capture_output=True, text=True)
        self.assert_shards_make_one_run(task)

    def test_slurm_script_refuses_an_array_not_counted_from_one(self):
        variables = {"SLURM_ARRAY_TASK_ID": "2", "SLURM_ARRAY_TASK_MIN": "0", "SLURM_ARRAY_TASK_MAX": "3",
                     "SLURM_ARRAY_TASK_COUNT": "4", "QUILLMERE_PHOTOS": self.photos,
                     "QUILLMERE_GRIDS": os.path.join(self.dir.name, "grids")}
        done = subprocess.run(["bash", os.path.join(EXAMPLES, "quillmere-array.sbatch")],
                              env=self.environment(**variables), capture_output=True, text=True)
        self.assertEqual(done.returncode, 2)
        self.assertIn("--array=1-N", done.stderr)
        self.assertFalse(os.path.exists(os.path.join(self.dir.name, "grids")))

    def test_indexed_job_has_what_shards_need(self):
        job = indexed_job()
        self.assertEqual((job["apiVersion"], job["kind"]), ("batch/v1", "Job"))
        wanted = job[DESIRED]
        self.assertEqual(wanted["completionMode"], "Indexed")
        self.assertLessEqual(wanted["parallelism"], wanted["completions"])
        pod = wanted["template"][DESIRED]
        self.assertIn(pod["restartPolicy"], ("Never", "OnFailure"))
        (container,) = pod["containers"]
        env = {e["name"]: e["value"] for e in container["env"]}
        self.assertEqual(int(env["SHARDS"]), wanted["completions"])
        command = " ".join(container["command"] + container["args"])
        self.assertIn('--shard "$((JOB_COMPLETION_INDEX + 1))/$SHARDS"', command)
        self.assertIn('--seed "$SEED"', command)
        # The photos and the grids lie on a volume that every pod mounts from one claim.
        claims = {v["name"] for v in pod["volumes"] if "persistentVolumeClaim" in v}
        mounts = [m["mountPath"] for m in container["volumeMounts"] if m["name"] in claims]
        for folder in (env["PHOTOS"], env["GRIDS"]):
            self.assertTrue(any(folder.startswith(m.rstrip("/") + "/") for m in mounts), folder)

    def test_indexed_job_pods_make_the_grids_of_one_run(self):
        container = indexed_job()[DESIRED]["template"][DESIRED]["containers"][0]
        env = {e["name"]: e["value"] for e in container["env"]}
        self.assertEqual(container["command"], ["/bin/sh", "-c"])

        def pod(k, count, grids):
            variables = dict(env, SHARDS=str(count), JOB_COMPLETION_INDEX=str(k - 1), PHOTOS=self.photos, GRIDS=grids)
            return subprocess.run(container["command"] + container["args"], env=self.environment(**variables),
                                  capture_output=True, text=True)
        self.assert_shards_make_one_run(pod)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    EXAMPLES, BATCH = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1])
