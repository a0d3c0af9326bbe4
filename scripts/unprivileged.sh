#!/usr/bin/env bash
# Runs the test cases that take permissions away (whose names start with
# Unlistable, Unreadable or ReadOnly) as the unprivileged user "nobody". Root is
# not stopped by permission bits, so those cases skip in a run as root; as any
# other user the normal run covers them already.
#
# The build tree may lie where nobody cannot reach (below /root, say), so each
# test program runs from a copy in a fresh folder that everyone can read. The
# programs link the project's own libraries statically; only system libraries
# are loaded at run time.
#
# Usage: scripts/unprivileged.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR}
filter='*.Unlistable*:*.Unreadable*:*.ReadOnly*'

skip() {
  echo "Cases needing an unprivileged user: $1"
  exit 0
}
[[ $(id -u) -eq 0 ]] || skip "covered by the normal run (not running as root)"
command -v setpriv >/dev/null || skip "not run: setpriv (util-linux) is missing"
id nobody >/dev/null 2>&1 || skip "not run: there is no user 'nobody'"
group=$(id -gn nobody)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
mkdir -m 1777 "$work/tmp"

for program in tests/engine/engine_tests tests/settings/settings_tests tests/ui/ui_tests; do
  [[ -x "$build/$program" ]] || continue
  cp "$build/$program" "$work/"
  echo "As nobody: $(basename "$program")"
  setpriv --reuid=nobody --regid="$group" --clear-groups --reset-env \
    env TMPDIR="$work/tmp" "$work/$(basename "$program")" --gtest_filter="$filter" --gtest_brief=1
done
