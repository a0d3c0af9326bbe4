#pragma once

#include <vector>

#include <vips/vips8>

namespace quillmere {

// The Lanczos3 kernel: sinc(t) * sinc(t / 3) for |t| < 3, else 0.
double lanczos3(double t);

// The taps of a one-dimensional Lanczos3 enlargement from `in_size` to
// `out_size` samples (out_size > in_size). Output sample x is centred on
// input position c = (x + 0.5) * in_size / out_size - 0.5 and weighs inputs
// i = floor(c) - 2 ... floor(c) + 3 by lanczos3(i - c). Taps that fall
// outside the image are dropped and the rest normalised to sum to 1.
//
// Every output sample reads the same number of inputs, `count`: six, or the
// whole input when it is shorter. Near an edge the window is shifted inside
// the image and the dropped taps' weights are zero, so the inner loops have a
// fixed length.
struct EnlargeTaps {
    int count = 0;                // inputs per output sample
    std::vector<int> first;       // per output sample: index of its first input
    std::vector<float> weights;   // per output sample: `count` weights
};
EnlargeTaps lanczos3_enlarge_taps(int in_size, int out_size);

enum class Axis { horizontal, vertical };

// Enlarges `image` along one axis with true separable Lanczos3. The result is
// lazy and streams like any other operation, so a large enlargement never
// needs to sit in memory whole. Format (uchar or float) and bands are kept.
vips::VImage lanczos3_enlarge(const vips::VImage& image, Axis axis, int out_size);

}  // namespace quillmere
