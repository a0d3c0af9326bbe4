#!/usr/bin/env bash
# Makes the Windows installer in one command: the dependencies (cached), the
# release build and CPack's NSIS package,
# build/windows/package/Quillmere-<version>-win64.exe.
#
#   scripts/package-windows.sh [--check]
#
# --check then installs it silently (/S) into a fresh Wine prefix and checks
# that both programs land below Program Files with a Start menu entry, and
# that the installed quillmere-batch.exe, with only the DLLs the installer
# brought, makes the smoke test's grids (scripts/windows-smoke.sh).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/windows"
package_dir="$build/package"

log() { printf '[package-windows] %s\n' "$*" >&2; }
fail() { printf '[package-windows] error: %s\n' "$*" >&2; exit 1; }

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

if ! command -v makensis >/dev/null; then
    log "installing Debian's nsis"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq nsis >/dev/null
fi

bash "$root/scripts/windows-deps.sh" >/dev/null
(cd "$root" && cmake --preset windows-release >/dev/null)
nice -n 5 cmake --build "$build" --target quillmere quillmere-batch
(cd "$build" && cpack -G NSIS -B "$package_dir" >/dev/null)
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
installer="$package_dir/Quillmere-$version-win64.exe"
[ -f "$installer" ] || fail "CPack made no $installer"
log "made $installer"

if [ "${1:-}" = --check ]; then
    # shellcheck source=scripts/windows-wine.sh
    source "$root/scripts/windows-wine.sh"
    prefix=$(bash "$root/scripts/windows-deps.sh" | tail -n 1)
    rm -rf "$package_dir/wine-prefix"
    windows_wine_setup "$prefix" "$package_dir/wine-prefix"
    # Only the installed DLLs: none from the dependency prefix.
    unset WINEPATH
    "$wine" "$installer" /S
    # The silent installer returns before its files are all in place.
    /usr/lib/wine/wineserver -w
    installed="$WINEPREFIX/drive_c/Program Files/Quillmere"
    # The programs, and what the window needs that the smoke test does not reach.
    for file in quillmere.exe quillmere-batch.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll platforms/qwindows.dll; do
        [ -f "$installed/bin/$file" ] || fail "no $file below $installed/bin"
    done
    shortcut=$(find "$WINEPREFIX/drive_c" -path '*Start Menu*' -name 'Quillmere.lnk' | head -n 1)
    [ -n "$shortcut" ] || fail "no Start menu entry"
    grep -qa 'quillmere.exe' "$shortcut" || fail "the Start menu entry does not point to quillmere.exe"
    log "installed: $(cd "$installed" && find . -type f | sort | tr '\n' ' ')"
    log "Start menu entry: $shortcut"
    QUILLMERE_SMOKE_WINEPREFIX="$WINEPREFIX" \
        QUILLMERE_SMOKE_WINDOWS_BATCH="C:\\Program Files\\Quillmere\\bin\\quillmere-batch.exe" \
        bash "$root/scripts/windows-smoke.sh"
fi
