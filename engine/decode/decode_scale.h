#pragma once

namespace quillmere {

// How small a source may be decoded on its way to a target_width x
// target_height image, before Lanczos3 brings it to that exact size.
//
// A decoder's own reduction is a cruder low-pass than Lanczos: decoding to
// just the target size costs several dB on photos. So each reduced scale is
// allowed only while it leaves Lanczos enough of the reduction on both axes
// (measured on the extent the decoded pixels cover, side * M/8, which is
// also what the resampling maps: pixel_extent.h).
// How much is enough was measured on real photographs, comparing each scale
// followed by Lanczos with a full-size decode followed by Lanczos, with
// bench/measure_scale_rule.py: 18 camera and wallpaper photos of 4 to 20
// megapixels, trimmed so that no side is a multiple of 8, into cells of
// 50 x 50 to 600 x 600 (lowest cell, then 5th percentile, per reduction left):
// - 1/4 needs 3x: 45.4 / 47.3 dB at 2 to 2.5x, 45.9 / 51.4 at 2.5 to 3x,
//   51.6 / 52.9 at 3 to 4x;
// - 1/8 held 49.6 at 2 to 2.5x and 48.6 at 2.5 to 3x on these photos, but a
//   wider sweep of small cells fell to 43.0 dB at 2x, so it keeps 3x too:
//   49.0 / 52.0 at 3 to 4x, 52.1 from 4x on;
// - 1/2 keeps 2x: 50.9 / 51.2 at 2 to 2.5x, 47.1 / 53.0 at 1.5 to 2x, and
//   it stays above 46.6 dB with 1.5x on each axis when 5.5x is left in area;
// - 3/4 (with a plain, slower inverse DCT for colour) stays above 49 dB
//   with 1.25x on each axis and 10x in area, and fell to 47.4 dB with 8x;
// - 3/8, 5/8 and 7/8 alias on detailed photos whatever is left (40 to 45 dB
//   on the sharpest photo at 2 to 3x), so they are never used.
// bench/check_real.py checks the result on whole grids and on small cells of
// odd-sized photos in every fit.

// The scale M/8 (M = 1, 2, 4, 6 or 8) at which libjpeg decodes a JPEG of
// width x height for that target.
int jpeg_scale_eighths(int width, int height, int target_width, int target_height);

// The shrink (1, 2, 4 or 8) for a JPEG decoded by the image library's own
// loader, which scales by powers of two only.
int jpeg_shrink(int width, int height, int target_width, int target_height);

// The shrink (1, 2, 4 or 8) for a WebP, whose decoder scales by averaging:
// a reduction of 1.75x left to Lanczos keeps it within about 53 dB.
int webp_shrink(int width, int height, int target_width, int target_height);

}  // namespace quillmere
