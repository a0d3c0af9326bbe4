#!/usr/bin/env bash
# The floor: runs the work list written by floor_plan.py (every source decoded
# by djpeg at its shrink-on-load scale, every output encoded by cjpeg) over two
# processes. Usage: floor.sh PLAN_DIR
set -euo pipefail
plan=${1:?usage: floor.sh PLAN_DIR}
xargs -d '\n' mkdir -p < "$plan/folders.txt"
xargs -P 2 -L 1 env < "$plan/commands.txt"
