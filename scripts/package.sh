#!/usr/bin/env bash
# Installs what is missing, builds the release preset and makes the Debian
# package from it with CPack, into build/package. The package's dependencies
# are read off the binaries by dpkg-shlibdeps.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/bootstrap.sh
cmake --preset release >/dev/null
cmake --build --preset release
cpack --preset release
