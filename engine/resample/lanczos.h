#pragma once

#include <vector>

#include <vips/vips8>

namespace quillmere {

// The Lanczos3 kernel: sinc(t) * sinc(t / 3) for |t| < 3, else 0.
double lanczos3(double t);

// The taps of a one-dimensional Lanczos3 resampling from `in_size` to
// `out_size` samples, for the `count` output samples from `first` on (all of
// them by default). The input covers `in_extent` of its samples (0: all of
// them); less when its last sample lies partly beyond the picture, as after a
// reduced decode (pixel_extent.h), and the output covers the same picture.
// Output sample x is centred on input position
// c = (x + 0.5) * in_extent / out_size - 0.5, and the taps of sample first + j
// are the j-th. A window of the output is so exactly the same samples as
// the whole resampling cut down to it. Enlarging, it weighs the inputs i
// with |i - c| < 3 by lanczos3(i - c); reducing by a factor f, the kernel is
// stretched to lanczos3((i - c) / f) over |i - c| < 3f, so that detail the
// smaller size cannot hold is filtered out rather than aliased. Taps that fall
// outside the image are dropped and the rest normalised to sum to 1.
//
// Every output sample reads the same number of inputs, `count` (six when
// enlarging), or the whole input when it is shorter. Near an edge the window
// is shifted inside the image and the dropped taps' weights are zero, so the
// inner loops have a fixed length.
struct ResampleTaps {
    int count = 0;                // inputs per output sample
    std::vector<int> first;       // per output sample: index of its first input
    std::vector<float> weights;   // per output sample: `count` weights
};
ResampleTaps lanczos3_taps(int in_size, int out_size, int first = 0, int count = -1, double in_extent = 0.0);

// The inputs [first, end) that the taps of lanczos3_taps(in_size, out_size,
// first_out, count, in_extent) read.
struct InputSpan {
    int first = 0;
    int end = 0;
};
InputSpan lanczos3_span(int in_size, int out_size, int first_out, int count, double in_extent = 0.0);

enum class Axis { horizontal, vertical };

// Resamples `image` along one axis to `out_size` with true separable
// Lanczos3, up or down; with a window (`first`, `count`), only those samples
// of the result along that axis, and with `in_extent` the picture that covers
// only that much of the image's side, as lanczos3_taps() describes. The
// result is lazy and streams like any other operation, so a large result
// never needs to sit in memory whole. Bands are kept, and the format (uchar
// or float) unless `format` names the other one: a first pass over 8-bit
// samples may give float ones, neither rounded nor clipped, for a second pass
// back to 8 bits. 8-bit results are rounded and clipped.
vips::VImage lanczos3_resample(const vips::VImage& image, Axis axis, int out_size, int first = 0, int count = -1,
                               double in_extent = 0.0, VipsBandFormat format = VIPS_FORMAT_NOTSET);

}  // namespace quillmere
