#!/usr/bin/env bash
# Builds the Windows test programs (the engine's, the settings file's and the
# batch command's, which starts quillmere-batch.exe) and runs them under Wine
# through ctest: CMake runs each test program with Wine as the emulator of a
# cross-compiled build.
#
#   scripts/test-windows.sh [CTEST_ARGUMENTS...]
#
# The build is the windows-release preset's, build/windows, with the tests
# turned on, so the engine compiled for the programs serves the tests too; the
# arguments go to ctest (for instance -R WorkerTest). Needs what
# scripts/windows-deps.sh prepares (its cached prefix makes that step take
# seconds).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/windows"
readonly targets=(engine_tests settings_tests cli_tests)

log() { printf '[test-windows] %s\n' "$*" >&2; }

# shellcheck source=scripts/windows-wine.sh
source "$root/scripts/windows-wine.sh"

prefix=$(bash "$root/scripts/windows-deps.sh" | tail -n 1)
windows_wine_setup "$prefix" "$build/wine-prefix"

# Test discovery runs the programs as they are built, so Wine's environment is
# set before the build.
(cd "$root" && cmake --preset windows-release -DQUILLMERE_TESTS=ON -DCMAKE_CROSSCOMPILING_EMULATOR="$wine" >/dev/null)
log "building ${targets[*]}"
nice -n 5 cmake --build "$build" --target "${targets[@]}"

log "running the tests under Wine"
status=0
# The window's tests are not built here: their placeholder is left out.
ctest --test-dir "$build" -j 2 --output-on-failure --output-junit "$build/results.xml" -E '_NOT_BUILT$' "$@" \
    || status=$?
# ctest counts skipped cases as passed; the summary tells them apart.
python3 - "$build/results.xml" <<'PY'
import sys, xml.etree.ElementTree as tree
cases = tree.parse(sys.argv[1]).getroot().iter("testcase")
counts = {}
for case in cases:
    status = case.get("status", "run")
    counts[status] = counts.get(status, 0) + 1
print("[test-windows] " + ", ".join(f"{n} {s}" for s, n in sorted(counts.items())), file=sys.stderr)
PY
exit "$status"
