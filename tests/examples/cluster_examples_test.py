#!/usr/bin/python3
"""Checks the cluster examples of examples/cluster: the Slurm script must pass
`bash -n`, the Kubernetes manifests must read as Kubernetes' own models (when
Debian's python3-kubernetes is there) and the Job must have what an Indexed
Job of shards needs; then each is run shard by shard as Slurm or Kubernetes would run it
(their variables set, quillmere-batch on the PATH, the shared folders in a
temporary folder holding a small tree of photos), and the shards' grids
together must be those of the same example run as one shard of one, byte
for byte.

Usage: cluster_examples_test.py EXAMPLES_DIR QUILLMERE_BATCH
"""

import copy
import filecmp
import json
import os
import subprocess
import sys
import tempfile
import unittest

import yaml

from example_tree import GRIDS_OF_THE_TREE, batch_environment, grids_below, make_photos

try:
    import kubernetes.client
except ImportError:  # Debian's python3-kubernetes, which bootstrap.sh installs
    kubernetes = None

EXAMPLES = BATCH = ""
# Kubernetes' own name for the part of an object that says what is wanted of it.
DESIRED = "spec"
SHARDS = 3  # four grids of the tree: one shard makes two
MANIFESTS = ("quillmere-indexed-job.yaml", "quillmere-shared-claim.yaml")


def manifests(name):
    with open(os.path.join(EXAMPLES, name)) as f:
        return list(yaml.safe_load_all(f))


class BodyText:
    """What the Kubernetes client's deserialize reads: a response's body."""

    def __init__(self, data):
        self.data = data


def indexed_job():
    (job,) = manifests("quillmere-indexed-job.yaml")
    return job


class ClusterExamplesTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.photos = os.path.join(self.dir.name, "shared", "photos")
        make_photos(self.photos)

    def tearDown(self):
        self.dir.cleanup()

    def run_shards(self, run_one, count):
        """The grids that run_one(k, count, grids) makes for k = 1 to count into
        one folder, with their records beside it."""
        grids = os.path.join(self.dir.name, "shared", f"grids-{count}")
        for k in range(1, count + 1):
            done = run_one(k, count, grids)
            self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(grids_below(grids + "-records"), [f"record-{k}-of-{count}.csv" for k in range(1, count + 1)])
        return grids

    def assert_shards_make_one_run(self, run_one):
        whole = self.run_shards(run_one, 1)
        sharded = self.run_shards(run_one, SHARDS)
        self.assertEqual(len(grids_below(whole)), GRIDS_OF_THE_TREE)
        self.assertEqual(grids_below(sharded), grids_below(whole))
        for name in grids_below(whole):
            self.assertTrue(filecmp.cmp(os.path.join(whole, name), os.path.join(sharded, name), shallow=False), name)

    def environment(self, **variables):
        return batch_environment(BATCH, self.dir.name, **variables)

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
            return subprocess.run(["bash", script], env=self.environment(**variables), capture_output=True, text=True)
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
        self.assertEqual(pod["restartPolicy"], "Never")  # as a podFailurePolicy needs
        (container,) = pod["containers"]
        env = {e["name"]: e["value"] for e in container["env"]}
        self.assertEqual(int(env["SHARDS"]), wanted["completions"])
        command = " ".join(container["command"] + container["args"])
        self.assertIn('--shard "$((JOB_COMPLETION_INDEX + 1))/$SHARDS"', command)
        self.assertIn('--seed "$SEED"', command)
        # Bad options or folders (exit status 2) fail the Job at once rather
        # than backoffLimit times. Debian 12's models predate podFailurePolicy,
        # so its fields are checked here, spelling included.
        self.assertEqual(wanted["podFailurePolicy"], {"rules": [{
            "action": "FailJob", "onExitCodes": {"containerName": container["name"], "operator": "In", "values": [2]}}]})
        # The photos, the grids and the records beside them lie on a volume
        # that every pod mounts from one claim.
        claims = {v["name"] for v in pod["volumes"] if "persistentVolumeClaim" in v}
        mounts = [m["mountPath"] for m in container["volumeMounts"] if m["name"] in claims]
        for folder in (env["PHOTOS"], env["GRIDS"], env["RECORDS"]):
            self.assertTrue(any(folder.startswith(m.rstrip("/") + "/") for m in mounts), folder)
        self.assertFalse(env["RECORDS"].startswith(env["GRIDS"].rstrip("/") + "/"))

    def test_shared_claim_is_the_jobs_and_every_node_writes_it(self):
        claim, files = manifests("quillmere-shared-claim.yaml")
        self.assertEqual((claim["kind"], files["kind"]), ("PersistentVolumeClaim", "Pod"))
        self.assertEqual(claim[DESIRED]["accessModes"], ["ReadWriteMany"])
        job_pod = indexed_job()[DESIRED]["template"][DESIRED]

        def mount_of_the_claim(pod):
            (volume,) = pod["volumes"]
            (container,) = pod["containers"]
            (mount,) = container["volumeMounts"]
            self.assertEqual(mount["name"], volume["name"])
            return volume["persistentVolumeClaim"]["claimName"], mount["mountPath"]
        # The photos copied in through the files pod are where the Job's pods read them.
        self.assertEqual(mount_of_the_claim(files[DESIRED]), (claim["metadata"]["name"], "/shared"))
        self.assertEqual(mount_of_the_claim(job_pod), mount_of_the_claim(files[DESIRED]))

    @unittest.skipIf(kubernetes is None, "Debian's python3-kubernetes is not installed")
    def test_manifests_read_as_kubernetes_models(self):
        # Read into the typed model of its kind and written back, a document
        # loses any field the model does not have (a misspelt one) and any
        # value of the wrong type turns into another.
        api = kubernetes.client.ApiClient()
        for name in MANIFESTS:
            for document in manifests(name):
                with self.subTest(name, kind=document["kind"]):
                    checked = copy.deepcopy(document)
                    if document["kind"] == "Job":
                        del checked[DESIRED]["podFailurePolicy"]  # newer than the models, checked above
                    model = document["apiVersion"].split("/")[-1].capitalize() + document["kind"]
                    typed = api.deserialize(BodyText(json.dumps(checked)), model)
                    self.assertEqual(api.sanitize_for_serialization(typed), checked)

    def test_indexed_job_pods_make_the_grids_of_one_run(self):
        container = indexed_job()[DESIRED]["template"][DESIRED]["containers"][0]
        env = {e["name"]: e["value"] for e in container["env"]}
        self.assertEqual(container["command"], ["/bin/sh", "-c"])

        def pod(k, count, grids):
            variables = dict(env, SHARDS=count, JOB_COMPLETION_INDEX=k - 1, PHOTOS=self.photos, GRIDS=grids,
                             RECORDS=grids + "-records")
            return subprocess.run(container["command"] + container["args"], env=self.environment(**variables),
                                  capture_output=True, text=True)
        self.assert_shards_make_one_run(pod)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    EXAMPLES, BATCH = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1])
