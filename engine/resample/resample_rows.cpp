#include "engine/resample/resample_rows.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define QUILLMERE_SSE2 1
#endif

namespace quillmere {

namespace {

template <class T>
T store(float value)
{
    if constexpr (std::is_same_v<T, float>) {
        return value;
    } else {
        // Rounds half up; anything below -0.5 truncates to 0 or less and is
        // clipped to 0 all the same. No floorf call in the inner loop.
        return static_cast<T>(std::clamp(static_cast<int>(value + 0.5f), 0, 255));
    }
}

// The sum of w[k] * p[k] over `count` taps, lane by lane. Taps are summed in
// four interleaved chains, so the additions overlap instead of waiting on
// each other.
Pixel weighted_sum(const Pixel* p, const float* w, int count)
{
    int k = 0;
    Pixel sum;
#ifdef QUILLMERE_SSE2
    const auto tap = [&](int i) { return _mm_mul_ps(_mm_set1_ps(w[i]), _mm_loadu_ps(p[i].data())); };
    __m128 a0 = _mm_setzero_ps(), a1 = a0, a2 = a0, a3 = a0;
    for (; k + 4 <= count; k += 4) {
        a0 = _mm_add_ps(a0, tap(k));
        a1 = _mm_add_ps(a1, tap(k + 1));
        a2 = _mm_add_ps(a2, tap(k + 2));
        a3 = _mm_add_ps(a3, tap(k + 3));
    }
    for (; k < count; ++k)
        a0 = _mm_add_ps(a0, tap(k));
    _mm_storeu_ps(sum.data(), _mm_add_ps(_mm_add_ps(a0, a1), _mm_add_ps(a2, a3)));
#else
    constexpr int kChains = 4;
    std::array<Pixel, kChains> chains{};
    for (; k + kChains <= count; k += kChains)
        for (std::size_t chain = 0; chain < kChains; ++chain)
            for (std::size_t lane = 0; lane < 4; ++lane)
                chains[chain][lane] += w[k + static_cast<int>(chain)] * p[k + static_cast<int>(chain)][lane];
    for (; k < count; ++k)
        for (std::size_t lane = 0; lane < 4; ++lane)
            chains[0][lane] += w[k] * p[k][lane];
    for (std::size_t lane = 0; lane < 4; ++lane)
        sum[lane] = (chains[0][lane] + chains[1][lane]) + (chains[2][lane] + chains[3][lane]);
#endif
    return sum;
}

// Adds `Rows` input rows, each times its weight, to `sums`. Several rows per
// sweep keep the running sums in registers between them.
template <int Rows, class T>
void add_rows(float* sums, const T* const* rows, const float* weights, int samples)
{
    for (int i = 0; i < samples; ++i) {
        float sum = sums[i];
        for (int r = 0; r < Rows; ++r)
            sum += weights[r] * static_cast<float>(rows[r][i]);
        sums[i] = sum;
    }
}

// One output row of the vertical pass, in float.
template <class T, class Out = T>
void sum_rows(const T* const* rows, const float* w, int count, int samples, Out* q, ColumnSums& sums)
{
    constexpr int kRowsPerSweep = 4;
    sums.floats.assign(static_cast<std::size_t>(samples), 0.0f);
    int k = 0;
    for (; k + kRowsPerSweep <= count; k += kRowsPerSweep)
        add_rows<kRowsPerSweep>(sums.floats.data(), rows + k, w + k, samples);
    for (; k < count; ++k)
        add_rows<1>(sums.floats.data(), rows + k, w + k, samples);
    for (int i = 0; i < samples; ++i)
        q[i] = store<Out>(sums.floats[static_cast<std::size_t>(i)]);
}

#ifdef QUILLMERE_SSE2
// 8-bit images take 14-bit fixed-point weights, so that one multiply-add
// instruction (pmaddwd) weighs eight samples of two rows at once: a quarter
// of the float path's work. The rounding error of the weights stays below a
// hundredth of a level.
// With a float row out, the sums are only scaled back: no rounding, no clipping.
template <class Out>
void sum_rows_fixed(const unsigned char* const* rows, const float* w, int count, int samples, Out* q,
                    ColumnSums& sums)
{
    constexpr int kWeightBits = 14;
    const auto fixed = [&](int k) {
        return k < count ? static_cast<std::int16_t>(std::lround(w[k] * (1 << kWeightBits))) : std::int16_t{0};
    };
    // An odd tap count is paired with its own last row at weight zero.
    const auto row = [&](int k) { return rows[std::min(k, count - 1)]; };
    const auto weight_pair = [&](int k) {
        return _mm_set1_epi32(static_cast<std::uint16_t>(fixed(k)) | (static_cast<std::int32_t>(fixed(k + 1)) << 16));
    };
    const auto scalar_pair = [&](int k, int i) { return fixed(k) * row(k)[i] + fixed(k + 1) * row(k + 1)[i]; };

    sums.fixed.assign(static_cast<std::size_t>(samples), 0);
    std::int32_t* sum = sums.fixed.data();
    const __m128i zero = _mm_setzero_si128();
    for (int k = 0; k < count; k += 2) {
        const unsigned char* upper = row(k);
        const unsigned char* lower = row(k + 1);
        const __m128i weights = weight_pair(k);
        int i = 0;
        for (; i + 8 <= samples; i += 8) {
            const __m128i a = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(upper + i)), zero);
            const __m128i b = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(lower + i)), zero);
            auto* low_sums = reinterpret_cast<__m128i*>(sum + i);
            auto* high_sums = reinterpret_cast<__m128i*>(sum + i + 4);
            _mm_storeu_si128(low_sums, _mm_add_epi32(_mm_loadu_si128(low_sums),
                                                     _mm_madd_epi16(_mm_unpacklo_epi16(a, b), weights)));
            _mm_storeu_si128(high_sums, _mm_add_epi32(_mm_loadu_si128(high_sums),
                                                      _mm_madd_epi16(_mm_unpackhi_epi16(a, b), weights)));
        }
        for (; i < samples; ++i)
            sum[i] += scalar_pair(k, i);
    }
    if constexpr (std::is_same_v<Out, float>) {
        constexpr float kScale = 1.0f / (1 << kWeightBits);
        for (int i = 0; i < samples; ++i)
            q[i] = static_cast<float>(sum[i]) * kScale;
    } else {
        constexpr std::int32_t kHalf = 1 << (kWeightBits - 1);
        for (int i = 0; i < samples; ++i)
            q[i] = static_cast<unsigned char>(std::clamp((sum[i] + kHalf) >> kWeightBits, 0, 255));
    }
}
#endif

}  // namespace

// One output row of the horizontal pass. The needed stretch of the input row
// is first widened to four float lanes per pixel, so each tap is one vector
// multiply-add for every band at once. `Bands` is the number of bands (1, 3
// or 4: grey, RGB, RGBA), so the copies in and out of the lanes unroll.
template <class In, int Bands, class Out>
void resample_row(const In* row, int row_left, int row_width, Out* q, int left, int width, const ResampleTaps& taps,
                  std::vector<Pixel>& widened)
{
    constexpr auto bands = static_cast<std::size_t>(Bands);
    widened.resize(static_cast<std::size_t>(row_width));
    for (int i = 0; i < row_width; ++i) {
        Pixel pixel{};
        for (std::size_t band = 0; band < bands; ++band)
            pixel[band] = static_cast<float>(row[static_cast<std::size_t>(i) * bands + band]);
        widened[static_cast<std::size_t>(i)] = pixel;
    }
    const int count = taps.count;
    for (int x = left; x < left + width; ++x) {
        const auto index = static_cast<std::size_t>(x);
        const Pixel sum = weighted_sum(&widened[static_cast<std::size_t>(taps.first[index] - row_left)],
                                       &taps.weights[index * static_cast<std::size_t>(count)], count);
        for (std::size_t band = 0; band < bands; ++band)
            *q++ = store<Out>(sum[band]);
    }
}

template void resample_row<unsigned char, 1>(const unsigned char*, int, int, unsigned char*, int, int,
                                               const ResampleTaps&, std::vector<Pixel>&);
template void resample_row<unsigned char, 3>(const unsigned char*, int, int, unsigned char*, int, int,
                                               const ResampleTaps&, std::vector<Pixel>&);
template void resample_row<unsigned char, 4>(const unsigned char*, int, int, unsigned char*, int, int,
                                               const ResampleTaps&, std::vector<Pixel>&);
template void resample_row<float, 1>(const float*, int, int, float*, int, int, const ResampleTaps&,
                                     std::vector<Pixel>&);
template void resample_row<float, 3>(const float*, int, int, float*, int, int, const ResampleTaps&,
                                     std::vector<Pixel>&);
template void resample_row<float, 4>(const float*, int, int, float*, int, int, const ResampleTaps&,
                                     std::vector<Pixel>&);
template void resample_row<unsigned char, 1, float>(const unsigned char*, int, int, float*, int, int,
                                                    const ResampleTaps&, std::vector<Pixel>&);
template void resample_row<unsigned char, 3, float>(const unsigned char*, int, int, float*, int, int,
                                                    const ResampleTaps&, std::vector<Pixel>&);
template void resample_row<unsigned char, 4, float>(const unsigned char*, int, int, float*, int, int,
                                                    const ResampleTaps&, std::vector<Pixel>&);
template void resample_row<float, 1, unsigned char>(const float*, int, int, unsigned char*, int, int,
                                                    const ResampleTaps&, std::vector<Pixel>&);
template void resample_row<float, 3, unsigned char>(const float*, int, int, unsigned char*, int, int,
                                                    const ResampleTaps&, std::vector<Pixel>&);
template void resample_row<float, 4, unsigned char>(const float*, int, int, unsigned char*, int, int,
                                                    const ResampleTaps&, std::vector<Pixel>&);

namespace {

// 8-bit rows take the fixed-point sums where the vector unit has them.
template <class Out>
void vertical_row_of_bytes(const unsigned char* const* rows, const float* weights, int count, int samples, Out* q,
                           ColumnSums& sums)
{
#ifdef QUILLMERE_SSE2
    sum_rows_fixed(rows, weights, count, samples, q, sums);
#else
    sum_rows(rows, weights, count, samples, q, sums);
#endif
}

}  // namespace

void vertical_row(const unsigned char* const* rows, const float* weights, int count, int samples, unsigned char* q,
                  ColumnSums& sums)
{
    vertical_row_of_bytes(rows, weights, count, samples, q, sums);
}

void vertical_row(const float* const* rows, const float* weights, int count, int samples, float* q,
                  ColumnSums& sums)
{
    sum_rows(rows, weights, count, samples, q, sums);
}

void vertical_row(const unsigned char* const* rows, const float* weights, int count, int samples, float* q,
                  ColumnSums& sums)
{
    vertical_row_of_bytes(rows, weights, count, samples, q, sums);
}

void vertical_row(const float* const* rows, const float* weights, int count, int samples, unsigned char* q,
                  ColumnSums& sums)
{
    sum_rows(rows, weights, count, samples, q, sums);
}

}  // namespace quillmere
