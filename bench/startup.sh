#!/usr/bin/env bash
# Times the window's start-up: from starting the program to its window first
# shown, under a private Xvfb server, with a fresh home folder (no settings).
# The first run is a warm-up; the median of the rest goes to
# work/startup.json for report.py.
#
# Usage: bench/startup.sh [RUNS]   (default 10; needs the release build)
set -euo pipefail

bench=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$bench")
probe=$root/build/release/bench/probes/startup_probe
runs=${1:-10}
[[ -x $probe ]] || { echo "startup.sh: $probe is missing; build the release preset" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "startup.sh: Xvfb is missing (Debian package xvfb)" >&2; exit 1; }

scratch=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1600x1200x24 3>"$scratch/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$scratch"' EXIT
for _ in $(seq 100); do [[ -s $scratch/display ]] && break; sleep 0.1; done
display=:$(head -n 1 "$scratch/display")
mkdir -p "$scratch/home"

times=()
for run in $(seq 0 "$runs"); do
  started=$(date +%s%N)
  shown=$(DISPLAY=$display HOME=$scratch/home "$probe" 2>/dev/null)
  ((run == 0)) || times+=($(((shown - started) / 1000000)))
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
median=${sorted[$((${#sorted[@]} / 2))]}
echo "window shown after ${median} ms (median of $runs; all: ${times[*]})"
mkdir -p "$bench/work"
printf '{"median_ms": %s, "runs_ms": [%s]}\n' "$median" "$(IFS=,; echo "${times[*]}")" > "$bench/work/startup.json"
