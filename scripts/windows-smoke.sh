#!/usr/bin/env bash
# Runs the Windows quillmere-batch.exe under Wine on a small tree whose folder
# and file names are not ASCII (JPEG, PNG, WebP and HEIC photos), with a text
# mark naming each grid's folder, runs the Linux build on the same tree with
# the same seed, and compares the grids: byte for byte, else by PSNR.
#
#   scripts/windows-smoke.sh [LINUX_BATCH]
#
# LINUX_BATCH defaults to build/dev/cli/quillmere-batch. The Windows build is
# build/windows (cmake --preset windows-release), made first if missing; or,
# with QUILLMERE_SMOKE_WINEPREFIX and QUILLMERE_SMOKE_WINDOWS_BATCH, a Wine
# prefix where the installer put the program and its Windows path there
# (scripts/package-windows.sh --check), which then finds only the DLLs
# installed beside it.
#
# The photos' pixels must match (PSNR at least least_psnr above the text
# band, the bottom fifth where the text mark is drawn). The text itself is
# drawn by each build's own text renderer, of other versions on each side,
# whose glyph edges differ: its band's PSNR is reported, not held to a floor.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
linux_batch=${1:-$root/build/dev/cli/quillmere-batch}
windows_build="$root/build/windows"
readonly seed=20260321
readonly least_psnr=45   # dB, where a library of another version decodes or encodes
readonly text_band_percent=20  # of the grid's height, at its bottom: the text mark's
readonly text_font="DejaVu Sans Bold"
readonly text_font_file=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf

log() { printf '[windows-smoke] %s\n' "$*" >&2; }
fail() { printf '[windows-smoke] error: %s\n' "$*" >&2; exit 1; }

# shellcheck source=scripts/windows-wine.sh
source "$root/scripts/windows-wine.sh"

command -v vips >/dev/null || fail "the photos are made with vips: install Debian's libvips-tools"
prefix=$(bash "$root/scripts/windows-deps.sh" | tail -n 1)
[ -x "$linux_batch" ] || fail "no Linux quillmere-batch at $linux_batch"
if [ -n "${QUILLMERE_SMOKE_WINDOWS_BATCH:-}" ]; then
    windows_wine_setup "$prefix" "$QUILLMERE_SMOKE_WINEPREFIX"
    unset WINEPATH
    windows_batch=$QUILLMERE_SMOKE_WINDOWS_BATCH
else
    if [ ! -f "$windows_build/cli/quillmere-batch.exe" ]; then
        (cd "$root" && cmake --preset windows-release >/dev/null && nice -n 15 cmake --build --preset windows-release)
    fi
    windows_wine_setup "$prefix" "$windows_build/wine-prefix"
    windows_batch=$(windows_path "$windows_build/cli/quillmere-batch.exe")
fi
# The text is drawn in a font both systems have: the one the Linux build uses,
# among the Windows fonts.
cp "$text_font_file" "$WINEPREFIX/drive_c/windows/Fonts/"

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
log "Windows under Wine: $windows_batch"
"$wine" "$windows_batch" --input "$(windows_path "$tree")" \
    --output "$(windows_path "$work/windows")" "${options[@]}" >"$work/windows.log"

# The PSNR of an image of squared differences.
psnr_of() {
    awk -v mse="$(vips avg "$1")" 'BEGIN { if (mse == 0) print "inf"; else printf "%.2f", 10 * log(255 * 255 / mse) / log(10) }'
}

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
    height=$(vipsheader -f height "$work/square.v")
    width=$(vipsheader -f width "$work/square.v")
    band=$((height * text_band_percent / 100))
    vips extract_area "$work/square.v" "$work/photos.v" 0 0 "$width" $((height - band))
    vips extract_area "$work/square.v" "$work/text.v" 0 $((height - band)) "$width" "$band"
    whole=$(psnr_of "$work/square.v")
    photos=$(psnr_of "$work/photos.v")
    text=$(psnr_of "$work/text.v")
    log "differs: $grid, PSNR $whole dB: $photos dB above the text band, $text dB in it"
    [ "$photos" = inf ] || awk -v p="$photos" -v least="$least_psnr" 'BEGIN { exit !(p >= least) }' \
        || fail "$grid: PSNR $photos dB above the text band is below $least_psnr dB"
done
windows_count=$(cd "$work/windows" && find . -type f ! -name '.*' | wc -l)
[ "$windows_count" -eq ${#grids[@]} ] || fail "the Windows build made $windows_count files, the Linux build ${#grids[@]}"
log "${#grids[@]} grids, $identical identical byte for byte"
