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
#SBATCH --job-name=quillmere-grids
#SBATCH --array=1-4
#SBATCH --cpus-per-task=2
#SBATCH --mem=1G
#SBATCH --time=02:00:00
#SBATCH --output=quillmere-grids-%A_%a.log
set -euo pipefail

batch=${QUILLMERE_BATCH:-quillmere-batch}
photos=${QUILLMERE_PHOTOS:-/shared/photos}
grids=${QUILLMERE_GRIDS:-/shared/grids}
seed=${QUILLMERE_SEED:-20240611}  # the same for every task; keep it to run the job again
options=(--per 4 --size 1080x1920 --gap 10 --bg white)

if ((SLURM_ARRAY_TASK_MIN != 1 || SLURM_ARRAY_TASK_MAX != SLURM_ARRAY_TASK_COUNT)); then
    echo "quillmere-array.sbatch: submit the array as --array=1-N" >&2
    exit 2
fi
k=$SLURM_ARRAY_TASK_ID n=$SLURM_ARRAY_TASK_COUNT

exec "$batch" --input "$photos" --output "$grids" "${options[@]}" \
    --seed "$seed" --shard "$k/$n" --existing skip --record "$grids/record-$k-of-$n.csv"
