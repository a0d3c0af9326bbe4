#!/usr/bin/env bash
# Runs the Windows quillmere-batch.exe under Wine on a small tree whose folder
# and file names are not ASCII (JPEG, PNG, WebP and HEIC photos), with a text
# mark naming each grid's folder, runs the Linux build on the same tree with
# the same seed, and compares the grids: byte for byte, else by PSNR.
#
#   scripts/windows-smoke.sh [LINUX_BATCH]
#
# LINUX_BATCH defaults to build/dev/cli/quillmere-batch. The Windows build is
# build/windows (cmake --preset windows-release), made first if missing.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
linux_batch=${1:-$root/build/dev/cli/quillmere-batch}
windows_build="$root/build/windows"
readonly wine=/usr/lib/wine/wine64
readonly seed=20260321
readonly least_psnr=45   # dB, where a library of another version decodes or encodes
readonly text_font="DejaVu Sans Bold"
readonly text_font_file=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf

log() { printf '[windows-smoke] %s\n' "$*" >&2; }
fail() { printf '[windows-smoke] error: %s\n' "$*" >&2; exit 1; }

windows_path() { printf 'Z:%s' "${1//\//\\}"; }

command -v vips >/dev/null || fail "the photos are made with vips: install Debian's libvips-tools"
prefix=$(bash "$root/scripts/windows-deps.sh" | tail -n 1)
[ -x "$linux_batch" ] || fail "no Linux quillmere-batch at $linux_batch"
if [ ! -f "$windows_build/cli/quillmere-batch.exe" ]; then
    (cd "$root" && cmake --preset windows-release >/dev/null && nice -n 15 cmake --build --preset windows-release)
fi

# A Wine prefix of this script's own, with the stand-in for the one system DLL
# Wine 8 lacks (never shipped: Windows 10 and later have it).
export WINEPREFIX="$windows_build/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    log "making the Wine prefix $WINEPREFIX"
    "$wine" wineboot --init >/dev/null 2>&1
fi
cp "$prefix/wine-only/bcryptprimitives.dll" "$WINEPREFIX/drive_c/windows/system32/"
# The text is drawn in a font both systems have: the one the Linux build uses,
# among the Windows fonts.
cp "$text_font_file" "$WINEPREFIX/drive_c/windows/Fonts/"
WINEPATH="$(windows_path "$prefix/bin");$(windows_path "$prefix/qt/bin")"
export WINEPATH

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree="$work/Trip ä日本"
mkdir -p "$tree/Tag 2 ñ"
vips gaussnoise "$work/noise.v" 640 480 --sigma 60 --mean 128
vips cast "$work/noise.v" "$work/noise8.v" uchar
vips bandjoin "$work/noise8.v $work/noise8.v $work/noise8.v" "$work/rgb.v"
vips copy "$work/rgb.v" "$tree/photo é1.jpg[Q=90]"
vips rot "$work/rgb.v" "$tree/Tag 2 ñ/写真 2.png" d90
vips flip "$work/rgb.v" "$tree/Tag 2 ñ/bild ü3.webp[Q=90]" horizontal
vips invert "$work/rgb.v" "$tree/photo 4.jpg[Q=85]"
# Four photos here, so that both of this folder's grids take every one of them.
vips flip "$work/rgb.v" "$tree/Tag 2 ñ/handy ö5.heic[Q=90]" vertical
vips rot "$work/rgb.v" "$tree/Tag 2 ñ/bild 6.jpg[Q=90]" d270

options=(--seed "$seed" --per 2 --size 600x400 --requested 3 --heif
         --mark-text "{folder} {number}" --text-font "$text_font" --text-size 8 --text-outline)
log "Linux: $linux_batch"
"$linux_batch" --input "$tree" --output "$work/linux" "${options[@]}" >"$work/linux.log"
log "Windows under Wine: $windows_build/cli/quillmere-batch.exe"
"$wine" "$windows_build/cli/quillmere-batch.exe" --input "$(windows_path "$tree")" \
    --output "$(windows_path "$work/windows")" "${options[@]}" >"$work/windows.log"

mapfile -t grids < <(cd "$work/linux" && find . -type f ! -name '.*' | sort)
[ ${#grids[@]} -gt 0 ] || fail "the Linux build made no grids"
identical=0
for grid in "${grids[@]}"; do
    other="$work/windows/$grid"
    [ -f "$other" ] || fail "the Windows build made no $grid"
    if cmp -s "$work/linux/$grid" "$other"; then
        identical=$((identical + 1))
        log "identical: $grid"
        continue
    fi
    vips subtract "$work/linux/$grid" "$other" "$work/difference.v"
    vips multiply "$work/difference.v" "$work/difference.v" "$work/square.v"
    mse=$(vips avg "$work/square.v")
    psnr=$(awk -v mse="$mse" 'BEGIN { if (mse == 0) print "inf"; else printf "%.2f", 10 * log(255 * 255 / mse) / log(10) }')
    log "differs: $grid, PSNR $psnr dB"
    [ "$psnr" = inf ] || awk -v p="$psnr" -v least="$least_psnr" 'BEGIN { exit !(p >= least) }' \
        || fail "$grid: PSNR $psnr dB is below $least_psnr dB"
done
windows_count=$(cd "$work/windows" && find . -type f ! -name '.*' | wc -l)
[ "$windows_count" -eq ${#grids[@]} ] || fail "the Windows build made $windows_count files, the Linux build ${#grids[@]}"
log "${#grids[@]} grids, $identical identical byte for byte"
