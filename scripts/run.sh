#!/usr/bin/env bash
# Installs what is missing, builds the release preset and starts the program.
# Arguments are passed on to the program.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/bootstrap.sh
cmake --preset release >/dev/null
cmake --build --preset release
if [[ $# -eq 0 ]]; then
  set -- --help
fi
exec build/release/cli/quillmere-batch "$@"
