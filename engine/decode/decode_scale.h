#pragma once

namespace quillmere {

// How small a source may be decoded on its way to a target_width x
// target_height image, before Lanczos3 brings it to that exact size.
//
// A decoder's own reduction is a cruder low-pass than Lanczos: decoding to
// just the target size costs several dB on photos. So each reduced scale is
// allowed only while it leaves Lanczos enough of the reduction on both axes.
// How much is enough was measured on real photographs (wallpaper photos of
// 4 to 18 megapixels into the cell sizes of common grids), comparing each
// scale followed by Lanczos with a full-size decode followed by Lanczos:
// - libjpeg's 1/8, 1/4 and 1/2 (its fast, vectorised scales) stay above
//   49 dB once Lanczos has at least a 2x reduction left on both axes; at
//   1.5x the worst photo fell to 43.6 dB, but 1/2 stays above 46.6 dB with
//   1.5x on each axis when 5.5x is left in area;
// - 3/4 (with a plain, slower inverse DCT for colour) stays above 49 dB
//   with 1.25x on each axis and 10x in area, and fell to 47.4 dB with 8x;
// - 3/8, 5/8 and 7/8 alias on detailed photos whatever is left (40 to 45 dB
//   on the sharpest photo at 2 to 3x), so they are never used.
// With these, bench/check_real.py finds every grid of real photos at least
// 50 dB and every cell at least 46.7 dB from full-size decoding.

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
