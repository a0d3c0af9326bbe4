#!/usr/bin/env bash
# Grid collages with ImageMagick, the way a user would script them: one
# `convert` per grid that starts from a background canvas, stretches each photo
# to its cell with -filter Lanczos -resize WxH! (--fit fill: -resize WxH^
# -gravity center -extent WxH; --upright: -auto-orient first; --srgb: -profile
# to an sRGB profile, which converts an embedded one and only labels a photo
# without one), composites it in place, then
# the watermark stretched to the canvas, then the optional upscale, and writes
# JPEG quality 95 without chroma subsampling (like quillmere-batch).
#
# Usage: magick_grid.sh --input DIR --output DIR [--watermark DIR] [--per N]
#                       [--size WxH] [--gap N] [--bg COLOR] [--upscale F]
#                       [--fit stretch|fill] [--upright] [--srgb]
#
# Same plan as peers/gridplan.py: folders by sorted relative path, images in
# name order, files OUTPUT/<input name>/<folder>/<n>.jpg numbered across the
# job, grid n takes top-level watermark (n-1) mod count in name order.
# CONVERT names the binary (default /usr/bin/convert, ImageMagick 6);
# SRGB_PROFILE the sRGB profile file (default bench/corpus/srgb.icc, made by
# make_corpus.py).
set -euo pipefail
export LC_ALL=C

convert_bin=${CONVERT:-/usr/bin/convert}
srgb_profile=${SRGB_PROFILE:-$(dirname "$0")/../corpus/srgb.icc}
input='' output='' marks_dir='' per=2 size=600x1200 gap=0 bg='#000000' upscale=1.0 requested=100
fit=stretch upright=0 srgb=0
while (($#)); do
  case $1 in
    --upright) upright=1; shift; continue ;;
    --srgb) srgb=1; shift; continue ;;
    --input) input=$2 ;;
    --output) output=$2 ;;
    --watermark) marks_dir=$2 ;;
    --per) per=$2 ;;
    --size) size=$2 ;;
    --gap) gap=$2 ;;
    --bg) bg=$2 ;;
    --upscale) upscale=$2 ;;
    --requested) requested=$2 ;;
    --fit) fit=$2 ;;
    *) echo "magick_grid.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift 2
done
[[ -n $input && -n $output ]] || { echo "magick_grid.sh: --input and --output are needed" >&2; exit 2; }
((srgb == 0)) || [[ -f $srgb_profile ]] || { echo "magick_grid.sh: no sRGB profile at $srgb_profile" >&2; exit 2; }

input=${input%/}
width=${size%x*} height=${size#*x}
cols=$((per / 2))
cell_w=$(((width - (cols - 1) * gap) / cols))
cell_h=$(((height - gap) / 2))
# How each photo becomes a cell; -gravity is reset at once, or it would move the -geometry of every composite.
to_cell=()
((upright)) && to_cell+=(-auto-orient)
((srgb)) && to_cell+=(-profile "$srgb_profile")
case $fit in
  stretch) to_cell+=(-filter Lanczos -resize "${cell_w}x${cell_h}!") ;;
  fill) to_cell+=(-filter Lanczos -resize "${cell_w}x${cell_h}^" -gravity center -extent "${cell_w}x${cell_h}" +gravity) ;;
  *) echo "magick_grid.sh: --fit must be stretch or fill" >&2; exit 2 ;;
esac
read -r up_w up_h < <(awk -v f="$upscale" -v w="$width" -v h="$height" 'BEGIN { printf "%d %d\n", int(w * f), int(h * f) }')

images_in() {
  find "$1" -mindepth 1 -maxdepth 1 -type f \( -iname '*.png' -o -iname '*.jpg' -o -iname '*.jpeg' -o -iname '*.webp' \) | sort
}

marks=()
[[ -n $marks_dir ]] && mapfile -t marks < <(images_in "$marks_dir")

out_root="$output/$(basename "$input")"
number=1
while IFS= read -r rel; do
  folder="$input${rel:+/$rel}"
  mapfile -t images < <(images_in "$folder")
  grids=$((${#images[@]} / per))
  ((grids > requested)) && grids=$requested
  ((grids > 0)) || continue
  out_dir="$out_root${rel:+/$rel}"
  mkdir -p "$out_dir"
  for ((g = 0; g < grids; g++)); do
    args=(-size "${width}x${height}" "xc:$bg")
    for ((i = 0; i < per; i++)); do
      x=$(((i % cols) * (cell_w + gap)))
      y=$(((i / cols) * (cell_h + gap)))
      args+=('(' "${images[g * per + i]}" -alpha off "${to_cell[@]}" ')'
             -geometry "+$x+$y" -composite)
    done
    if ((${#marks[@]})); then
      mark=${marks[(number - 1) % ${#marks[@]}]}
      args+=('(' "$mark" -filter Lanczos -resize "${width}x${height}!" ')' -geometry +0+0 -composite)
    fi
    if [[ $up_w != "$width" || $up_h != "$height" ]]; then
      args+=(-filter Lanczos -resize "${up_w}x${up_h}!")
    fi
    args+=(-quality 95 -sampling-factor 1x1 "$out_dir/$number.jpg")
    "$convert_bin" "${args[@]}"
    number=$((number + 1))
  done
done < <(cd "$input" && find . -type d | sed -e 's|^\./||' -e 's|^\.$||' | sort)

echo "$((number - 1)) grids"
