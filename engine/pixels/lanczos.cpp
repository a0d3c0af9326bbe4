#include "engine/pixels/lanczos.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <stdexcept>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace quillmere {

double lanczos3(double t)
{
    if (t == 0.0)
        return 1.0;
    if (std::abs(t) >= 3.0)
        return 0.0;
    const double pt = std::numbers::pi * t;
    return 3.0 * std::sin(pt) * std::sin(pt / 3.0) / (pt * pt);
}

ResampleTaps lanczos3_taps(int in_size, int out_size)
{
    const double scale = static_cast<double>(in_size) / out_size;
    const double stretch = std::max(scale, 1.0);
    const double support = 3.0 * stretch;
    ResampleTaps taps;
    taps.count = std::min(static_cast<int>(std::ceil(2.0 * support)), in_size);
    taps.first.resize(static_cast<std::size_t>(out_size));
    taps.weights.assign(static_cast<std::size_t>(out_size) * static_cast<std::size_t>(taps.count), 0.0f);
    std::vector<double> raw(static_cast<std::size_t>(taps.count));
    for (int x = 0; x < out_size; ++x) {
        const double centre = (x + 0.5) * scale - 0.5;
        const int lowest = static_cast<int>(std::floor(centre - support)) + 1;
        const int highest = static_cast<int>(std::floor(centre + support));
        const int first = std::clamp(lowest, 0, in_size - taps.count);
        double sum = 0.0;
        for (int k = 0; k < taps.count; ++k) {
            const int i = first + k;
            const double weight = i >= lowest && i <= highest ? lanczos3((i - centre) / stretch) : 0.0;
            sum += raw[static_cast<std::size_t>(k)] = weight;
        }
        float* weights = &taps.weights[static_cast<std::size_t>(x) * static_cast<std::size_t>(taps.count)];
        for (int k = 0; k < taps.count; ++k)
            weights[k] = static_cast<float>(raw[static_cast<std::size_t>(k)] / sum);
        taps.first[static_cast<std::size_t>(x)] = first;
    }
    return taps;
}

namespace {

struct ResampleState {
    vips::VImage input;  // keeps the source alive as long as the result
    Axis axis;
    ResampleTaps taps;
};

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

// The input rectangle that output rectangle `out` reads.
VipsRect needed_input(const VipsRect& out, const ResampleState& state)
{
    const auto& taps = state.taps;
    const int a = state.axis == Axis::horizontal ? out.left : out.top;
    const int b = a + (state.axis == Axis::horizontal ? out.width : out.height) - 1;
    const int start = taps.first[static_cast<std::size_t>(a)];
    const int extent = taps.first[static_cast<std::size_t>(b)] + taps.count - start;
    if (state.axis == Axis::horizontal)
        return {start, out.top, extent, out.height};
    return {out.left, start, out.width, extent};
}

// A pixel of up to four bands, unused bands zero: four lanes that the
// compiler keeps in one vector register.
using Pixel = std::array<float, 4>;

// The sum of w[k] * p[k] over `count` taps, lane by lane. Taps are summed in
// four interleaved chains, so the additions overlap instead of waiting on
// each other.
Pixel weighted_sum(const Pixel* p, const float* w, int count)
{
    int k = 0;
    Pixel sum;
#if defined(__SSE2__) || defined(_M_X64)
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

// One output row of the horizontal pass. The needed stretch of the input row
// is first widened to four float lanes per pixel, so each tap is one vector
// multiply-add for every band at once. `Bands` is the number of bands (1, 3
// or 4: grey, RGB, RGBA), so the copies in and out of the lanes unroll.
template <class T, int Bands>
void resample_row(const T* row, int row_left, int row_width, T* q, int left, int width, const ResampleTaps& taps,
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
            *q++ = store<T>(sum[band]);
    }
}

template <class T, int Bands>
int generate_horizontal(VipsRegion* out, void* sequence, void*, void* client, gboolean*)
{
    auto* in = static_cast<VipsRegion*>(sequence);
    const auto& state = *static_cast<const ResampleState*>(client);
    const VipsRect& area = out->valid;
    VipsRect need = needed_input(area, state);
    if (vips_region_prepare(in, &need))
        return -1;
    std::vector<Pixel> widened;
    for (int y = area.top; y < area.top + area.height; ++y)
        resample_row<T, Bands>(reinterpret_cast<const T*>(VIPS_REGION_ADDR(in, need.left, y)), need.left,
                               need.width, reinterpret_cast<T*>(VIPS_REGION_ADDR(out, area.left, y)), area.left,
                               area.width, state.taps, widened);
    return 0;
}

// Running sums of one output row of the vertical pass, kept from row to row.
struct ColumnSums {
    std::vector<float> floats;
    std::vector<std::int32_t> fixed;
};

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

// One output row of the vertical pass: the sum of `count` input rows, each
// times its weight.
template <class T>
void vertical_row(const T* const* rows, const float* w, int count, int samples, T* q, ColumnSums& sums)
{
    constexpr int kRowsPerSweep = 4;
    sums.floats.assign(static_cast<std::size_t>(samples), 0.0f);
    int k = 0;
    for (; k + kRowsPerSweep <= count; k += kRowsPerSweep)
        add_rows<kRowsPerSweep>(sums.floats.data(), rows + k, w + k, samples);
    for (; k < count; ++k)
        add_rows<1>(sums.floats.data(), rows + k, w + k, samples);
    for (int i = 0; i < samples; ++i)
        q[i] = store<T>(sums.floats[static_cast<std::size_t>(i)]);
}

#if defined(__SSE2__) || defined(_M_X64)
// 8-bit images take 14-bit fixed-point weights, so that one multiply-add
// instruction (pmaddwd) weighs eight samples of two rows at once: a quarter
// of the float path's work. The rounding error of the weights stays below a
// hundredth of a level.
void vertical_row(const unsigned char* const* rows, const float* w, int count, int samples, unsigned char* q,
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
    constexpr std::int32_t kHalf = 1 << (kWeightBits - 1);
    for (int i = 0; i < samples; ++i)
        q[i] = static_cast<unsigned char>(std::clamp((sum[i] + kHalf) >> kWeightBits, 0, 255));
}
#endif

// The vertical pass sums whole rows, so the inner loops run along memory and
// vectorise.
template <class T>
int generate_vertical(VipsRegion* out, void* sequence, void*, void* client, gboolean*)
{
    auto* in = static_cast<VipsRegion*>(sequence);
    const auto& state = *static_cast<const ResampleState*>(client);
    const VipsRect& area = out->valid;
    VipsRect need = needed_input(area, state);
    if (vips_region_prepare(in, &need))
        return -1;

    const auto& taps = state.taps;
    const int samples = area.width * out->im->Bands;
    ColumnSums sums;
    std::vector<const T*> rows(static_cast<std::size_t>(taps.count));
    for (int y = area.top; y < area.top + area.height; ++y) {
        const auto index = static_cast<std::size_t>(y);
        for (int k = 0; k < taps.count; ++k)
            rows[static_cast<std::size_t>(k)] =
                reinterpret_cast<const T*>(VIPS_REGION_ADDR(in, area.left, taps.first[index] + k));
        vertical_row(rows.data(), &taps.weights[index * static_cast<std::size_t>(taps.count)], taps.count, samples,
                     reinterpret_cast<T*>(VIPS_REGION_ADDR(out, area.left, y)), sums);
    }
    return 0;
}

template <class T>
VipsGenerateFn generator_for(Axis axis, int bands)
{
    if (axis == Axis::vertical)
        return generate_vertical<T>;
    switch (bands) {
    case 1: return generate_horizontal<T, 1>;
    case 3: return generate_horizontal<T, 3>;
    case 4: return generate_horizontal<T, 4>;
    default: throw std::invalid_argument("lanczos3_resample: only 1, 3 or 4 bands");
    }
}

void free_state(VipsImage*, gpointer state)
{
    delete static_cast<ResampleState*>(state);
}

}  // namespace

vips::VImage lanczos3_resample(const vips::VImage& image, Axis axis, int out_size)
{
    const int in_size = axis == Axis::horizontal ? image.width() : image.height();
    if (out_size < 1)
        throw std::invalid_argument("lanczos3_resample: the result must have at least one pixel");

    auto state = std::make_unique<ResampleState>(ResampleState{image, axis, lanczos3_taps(in_size, out_size)});
    VipsGenerateFn generator;
    switch (image.format()) {
    case VIPS_FORMAT_UCHAR: generator = generator_for<unsigned char>(axis, image.bands()); break;
    case VIPS_FORMAT_FLOAT: generator = generator_for<float>(axis, image.bands()); break;
    default: throw std::invalid_argument("lanczos3_resample: only 8-bit and float images");
    }

    VipsImage* input = image.get_image();
    VipsImage* out = vips_image_new();
    if (vips_image_pipelinev(out, axis == Axis::horizontal ? VIPS_DEMAND_STYLE_THINSTRIP : VIPS_DEMAND_STYLE_FATSTRIP,
                             input, nullptr)) {
        g_object_unref(out);
        throw vips::VError();
    }
    (axis == Axis::horizontal ? out->Xsize : out->Ysize) = out_size;
    g_signal_connect(out, "close", G_CALLBACK(free_state), state.get());
    ResampleState* client = state.release();  // owned by `out` from here on
    if (vips_image_generate(out, vips_start_one, generator, vips_stop_one, input, client)) {
        g_object_unref(out);
        throw vips::VError();
    }
    return vips::VImage(out);
}

}  // namespace quillmere
