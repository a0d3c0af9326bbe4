#!/usr/bin/env bash
# Installs what is missing, builds the debug preset and runs every test, the
# cases that need an unprivileged user again as one when running as root, and
# the Slurm example on a Slurm of its own (skipped, saying why, where none can
# be started); then
# runs the engine, settings and batch-command tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the tests where a job runs beside other
# threads under ThreadSanitizer; last, a few seconds of each fuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/bootstrap.sh

cmake --preset dev >/dev/null
cmake --build --preset dev
ctest --preset dev --label-exclude slurm
# On its own and with its output, so that a skip says why.
ctest --preset dev --label-regex slurm --verbose
scripts/unprivileged.sh build/dev

cmake --preset asan >/dev/null
cmake --build --preset asan
ctest --preset asan

cmake --preset tsan >/dev/null
cmake --build --preset tsan --target engine_tests
ctest --preset tsan

scripts/fuzz.sh 5
