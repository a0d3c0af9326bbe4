#!/usr/bin/env bash
# Times `quillmere-batch --estimate` on a large tree of empty files (100,000
# images and 20,000 other files in 2,000 folders, and a watermark folder of 200
# subfolders), with and without --watermark, against the same count in plain
# Python (estimate_reference.py), warm, with hyperfine. Both must print the
# same answer. Writes work/estimate/estimate.md, which bench/report.py puts in
# RESULTS.md (and runs report.py to do so).
#
# Usage: bench/estimate.sh [--runs N] [--warmup N]
# Expects the release build (bench/run.sh makes it) and hyperfine.
set -euo pipefail

bench=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$bench")
py=/usr/bin/python3
batch=$root/build/release/cli/quillmere-batch
runs=10 warmup=3
while (($#)); do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --warmup) warmup=$2; shift 2 ;;
    *) echo "estimate.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
[[ -x $batch ]] || { echo "estimate.sh: $batch is missing; run bench/run.sh or build the release preset" >&2; exit 1; }

work=$bench/work/estimate
tree=$work/tree marks=$work/marks
mkdir -p "$work"
"$py" "$bench/make_estimate_tree.py" "$tree" "$marks"

declare -A cmd=(
  [quillmere]="$batch --estimate --input $tree --per 2"
  [python]="$py $bench/estimate_reference.py --input $tree --per 2"
  [quillmere_wm]="$batch --estimate --input $tree --per 2 --watermark $marks"
  [python_wm]="$py $bench/estimate_reference.py --input $tree --per 2 --watermark $marks"
)
order=(quillmere python quillmere_wm python_wm)

# The answers first: the two must agree.
for name in "${order[@]}"; do
  ${cmd[$name]} > "$work/$name.answer"
done
agree=yes
cmp -s "$work/quillmere.answer" "$work/python.answer" || agree=no
cmp -s "$work/quillmere_wm.answer" "$work/python_wm.answer" || agree=no
echo "answers: $(cat "$work/quillmere.answer") / $(cat "$work/python.answer"); with watermarks:" \
     "$(cat "$work/quillmere_wm.answer") / $(cat "$work/python_wm.answer"); agree: $agree"
echo "$agree" > "$work/agree"

args=(--warmup "$warmup" --runs "$runs" --export-json "$work/hyperfine.json" --style basic)
for name in "${order[@]}"; do
  args+=(-n "$name" "${cmd[$name]}")
done
hyperfine "${args[@]}"

# The same estimate inside one process, as the window runs it on a keystroke.
probe=$root/build/release/bench/probes/estimate_probe
"$probe" "$tree" 2 "" 20 | tail -n 1 > "$work/probe.txt"
"$probe" "$tree" 2 "$marks" 20 | tail -n 1 > "$work/probe_wm.txt"
echo "in one process: $(cat "$work/probe.txt"); with watermarks: $(cat "$work/probe_wm.txt")"

"$py" "$bench/report.py"
