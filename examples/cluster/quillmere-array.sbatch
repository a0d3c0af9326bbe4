#!/usr/bin/env bash
# One quillmere-batch job as a Slurm job array: each task of the array makes
# one shard of the grids, K of N, every task with the same options and seed,
# all reading the photos from and writing the grids into folders that every
# node sees at the same path. Submit it from such a node:
#
#   sbatch examples/cluster/quillmere-array.sbatch
#   sbatch --array=1-16%4 examples/cluster/quillmere-array.sbatch   # 16 shards, 4 at a time
#
# The array runs from 1 to N in steps of 1, so the task's ID is its shard K
# and the number of tasks is N. A task run again (requeued, or the whole array
# submitted again) keeps the grids already saved and makes only the rest.
# To run some tasks of an array of N again, name them and N:
#
#   QUILLMERE_SHARDS=4 sbatch --array=3 examples/cluster/quillmere-array.sbatch
#
# Each task asks for one CPU, so a node runs as many shards side by side as it
# has CPUs; with more CPUs than tasks, --cpus-per-task=2 lets each use two. A
# task's log keeps every attempt of it, each begun with its attempt number;
# the records of the shards go next to the grids folder, not inside it.
#SBATCH --job-name=quillmere-grids
#SBATCH --array=1-4
#SBATCH --cpus-per-task=1
#SBATCH --mem=1G
#SBATCH --time=02:00:00
#SBATCH --output=quillmere-grids-%A_%a.log
#SBATCH --open-mode=append
set -euo pipefail

batch=${QUILLMERE_BATCH:-quillmere-batch}
photos=${QUILLMERE_PHOTOS:-/shared/photos}
grids=${QUILLMERE_GRIDS:-/shared/grids}
records=${QUILLMERE_RECORDS:-${grids%/}-records}
seed=${QUILLMERE_SEED:-20240611}  # the same for every task; keep it to run the job again
options=(--per 4 --size 1080x1920 --gap 10 --bg white)

if [[ -n ${QUILLMERE_SHARDS:-} ]]; then
    n=$QUILLMERE_SHARDS
elif ((SLURM_ARRAY_TASK_MIN != 1 || SLURM_ARRAY_TASK_MAX != SLURM_ARRAY_TASK_COUNT)); then
    echo "quillmere-array.sbatch: submit the array as --array=1-N, or set QUILLMERE_SHARDS=N to run some of its tasks again" >&2
    exit 2
else
    n=$SLURM_ARRAY_TASK_COUNT
fi
k=$SLURM_ARRAY_TASK_ID
echo "quillmere-array.sbatch: shard $k/$n, attempt $((${SLURM_RESTART_COUNT:-0} + 1)), on $(hostname) at $(date '+%F %T')"

exec "$batch" --input "$photos" --output "$grids" "${options[@]}" \
    --seed "$seed" --shard "$k/$n" --existing skip --record "$records/record-$k-of-$n.csv"
