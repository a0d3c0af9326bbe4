#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/resample/lanczos.h"

namespace quillmere {

// The inner loops of separable resampling, one output row at a time, on
// plain memory. Samples are 8-bit (rounded half up and clipped to 0...255) or
// float; a row of 8-bit samples never leaves the 8-bit range.

// A pixel of up to four bands, unused bands zero: four lanes that the
// compiler keeps in one vector register.
using Pixel = std::array<float, 4>;

// One output row of a horizontal pass: output pixels left ... left + width - 1
// from the input row `row`, whose first pixel is input pixel `row_left` and
// which holds `row_width` pixels. `Bands` is 1, 3 or 4 (grey, RGB, RGBA);
// `widened` is scratch space kept from row to row.
// `Out` is `In` unless a float row of a first pass becomes the 8-bit result.
template <class In, int Bands, class Out = In>
void resample_row(const In* row, int row_left, int row_width, Out* q, int left, int width, const ResampleTaps& taps,
                  std::vector<Pixel>& widened);

// Running sums of one output row of a vertical pass, kept from row to row.
struct ColumnSums {
    std::vector<float> floats;
    std::vector<std::int32_t> fixed;
};

// One output row of a vertical pass: `samples` values, each the sum of the
// same sample of `count` input rows times that row's weight.
void vertical_row(const unsigned char* const* rows, const float* weights, int count, int samples, unsigned char* q,
                  ColumnSums& sums);
void vertical_row(const float* const* rows, const float* weights, int count, int samples, float* q,
                  ColumnSums& sums);

// As above from 8-bit rows to a float row, neither rounded nor clipped, for
// a horizontal pass that follows; and from such a float row back to 8 bits:
// one rounding for both passes.
void vertical_row(const unsigned char* const* rows, const float* weights, int count, int samples, float* q,
                  ColumnSums& sums);
void vertical_row(const float* const* rows, const float* weights, int count, int samples, unsigned char* q,
                  ColumnSums& sums);

}  // namespace quillmere
