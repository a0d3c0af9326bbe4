#!/usr/bin/env bash
# Builds the libFuzzer targets in fuzz/ with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into build/fuzz, then runs each for SECONDS
# (default 60) on a copy of its seed corpus in build/fuzz/corpus, so inputs
# found along the way never land in the source tree. Exits non-zero when a
# fuzzer finds a crash or a broken property; the input that did it is saved
# in build/fuzz/findings.
#
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: scripts/fuzz.sh [SECONDS]" >&2
  exit 2
fi

scripts/bootstrap.sh

targets=(fuzz_numbers fuzz_canvas_size fuzz_color fuzz_slugify fuzz_settings fuzz_exif fuzz_png_chunks fuzz_icc fuzz_cell)
out=build/fuzz

cmake -S fuzz -B "$out" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$out"

mkdir -p "$out/findings" "$out/logs"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

failed=()
for target in "${targets[@]}"; do
  corpus="$out/corpus/$target"
  mkdir -p "$corpus"
  cp -f fuzz/corpus/"$target"/* "$corpus"/
  log="$out/logs/$target.log"
  if "$out/$target" "$corpus" -max_total_time="$seconds" -print_final_stats=1 \
       -artifact_prefix="$out/findings/$target-" >"$log" 2>&1; then
    runs=$(awk '/^stat::number_of_executed_units:/ {print $2}' "$log")
    coverage=$(grep -oE 'cov: [0-9]+ ft: [0-9]+ corp: [0-9]+' "$log" | tail -n 1 || true)
    echo "$target: ok, ${runs:-?} runs, ${coverage:-no coverage line}"
  else
    echo "$target: FINDING, see $log" >&2
    grep -E 'ERROR|property broken|runtime error|Test unit written' "$log" >&2 || tail -n 30 "$log" >&2
    failed+=("$target")
  fi
done

if [[ ${#failed[@]} -gt 0 ]]; then
  echo "Fuzzing found faults in: ${failed[*]}" >&2
  exit 1
fi
