/*
 * Resamples an image along one axis, with all weights worked out before the first pixel is made.
 * lanczos3_resample() checks its arguments, picks a generator for the sample formats and axis, and
 * passes it to libvips with a state that holds the input image and the taps. When libvips asks for
 * an output region, the generator works out which input rectangle the taps reach, has it prepared,
 * and then sums row by row. The state is read but not changed while generating, so regions can
 * share it.
 */
#include "engine/resample/lanczos.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <stdexcept>

#include "engine/library/generated_image.h"
#include "engine/resample/resample_rows.h"

namespace quillmere {

double lanczos3(double t)
{
    // The formula below would divide zero by zero here; its limit is 1.
    if (t == 0.0)
        return 1.0;
    if (std::abs(t) >= 3.0)
        return 0.0;
    const double pt = std::numbers::pi * t;
    // Both sincs multiplied out: their denominators pt and pt / 3 give the factor 3 over pt
    // squared. At t = 1.5 the sines are -1 and 1, which gives about -0.135, one of the kernel's
    // negative lobes.
    return 3.0 * std::sin(pt) * std::sin(pt / 3.0) / (pt * pt);
}

ResampleTaps lanczos3_taps(int in_size, int out_size, int first_out, int count, double in_extent)
{
    if (count < 0)
        count = out_size;
    // Input samples per output sample. `out_size` must be at least 1, which lanczos3_resample()
    // checks before it calls this.
    const double scale = (in_extent > 0.0 ? in_extent : in_size) / out_size;
    const double stretch = std::max(scale, 1.0);
    const double support = 3.0 * stretch;
    ResampleTaps taps;
    // Reducing 1000 samples to 400 gives a scale of 2.5, a support of 7.5 and 15 taps. Enlarging
    // keeps the stretch at 1 and so takes 6. The cap at in_size also keeps the upper bound of the
    // clamp below from going negative.
    taps.count = std::min(static_cast<int>(std::ceil(2.0 * support)), in_size);
    taps.first.resize(static_cast<std::size_t>(count));
    taps.weights.assign(static_cast<std::size_t>(count) * static_cast<std::size_t>(taps.count), 0.0f);
    std::vector<double> raw(static_cast<std::size_t>(taps.count));
    for (int x = 0; x < count; ++x) {
        // Adding first_out places a window's samples where the whole result has them. The halves
        // convert between pixel centres and indices: at scale 2.5, output 0 is centred on input
        // 0.75.
        const double centre = (x + first_out + 0.5) * scale - 0.5;
        // The range leaves out its lower end, where the kernel is zero anyway, so it never holds
        // more than ceil(2 * support) inputs. For centre 0.75 and support 7.5 it runs from -6 to
        // 8, which is 15 inputs.
        const int lowest = static_cast<int>(std::floor(centre - support)) + 1;
        const int highest = static_cast<int>(std::floor(centre + support));
        // In that example the window moves from -6 to 0 and covers inputs 0 to 14; inputs 9 to 14
        // lie beyond `highest` and get weight zero.
        const int first = std::clamp(lowest, 0, in_size - taps.count);
        double sum = 0.0;
        for (int k = 0; k < taps.count; ++k) {
            const int i = first + k;
            const double weight = i >= lowest && i <= highest ? lanczos3((i - centre) / stretch) : 0.0;
            sum += raw[static_cast<std::size_t>(k)] = weight;
        }
        float* weights = &taps.weights[static_cast<std::size_t>(x) * static_cast<std::size_t>(taps.count)];
        // Dividing by the sum keeps flat areas at their value, also at an edge where part of the
        // kernel was dropped.
        for (int k = 0; k < taps.count; ++k)
            weights[k] = static_cast<float>(raw[static_cast<std::size_t>(k)] / sum);
        taps.first[static_cast<std::size_t>(x)] = first;
    }
    return taps;
}

// Needs a window of at least one sample, as it reads front() and back(). The first inputs never
// decrease from sample to sample and the tap count is fixed, so the two end samples bound the
// whole span.
InputSpan lanczos3_span(int in_size, int out_size, int first_out, int count, double in_extent)
{
    const ResampleTaps taps = lanczos3_taps(in_size, out_size, first_out, count, in_extent);
    return {taps.first.front(), taps.first.back() + taps.count};
}

namespace {

struct ResampleState {
    vips::VImage input;  // keeps the source alive as long as the result
    Axis axis;
    ResampleTaps taps;
};

// The input rectangle that output rectangle `out` reads.
VipsRect needed_rect(const VipsRect& out, const ResampleState& state)
{
    const auto& taps = state.taps;
    // `a` and `b` are the first and last output samples along the axis. They index the taps
    // directly, because both the output image and the taps start at the window's first sample.
    const int a = state.axis == Axis::horizontal ? out.left : out.top;
    const int b = a + (state.axis == Axis::horizontal ? out.width : out.height) - 1;
    const int start = taps.first[static_cast<std::size_t>(a)];
    const int extent = taps.first[static_cast<std::size_t>(b)] + taps.count - start;
    if (state.axis == Axis::horizontal)
        return {start, out.top, extent, out.height};
    return {out.left, start, out.width, extent};
}

// Makes region `in` hold the input that the output region's area reads, and
// returns that input rectangle; nothing when the input cannot be made.
std::optional<VipsRect> prepare_input(VipsRegion* in, const VipsRegion* out, const ResampleState& state)
{
    const VipsRect& area = out->valid;
    VipsRect need = needed_rect(area, state);
    // A non-zero result means failure; the generators pass it on by returning -1.
    if (vips_region_prepare(in, &need))
        return std::nullopt;
    return need;
}

template <class In, class Out, int Bands>
int generate_horizontal(VipsRegion* out, void* sequence, void*, void* client, gboolean*)
{
    auto* in = static_cast<VipsRegion*>(sequence);
    const auto& state = *static_cast<const ResampleState*>(client);
    const auto need = prepare_input(in, out, state);
    if (!need)
        return -1;
    const VipsRect& area = out->valid;
    // Declared outside the loop so that its storage can be reused from row to row.
    std::vector<Pixel> widened;
    for (int y = area.top; y < area.top + area.height; ++y)
        resample_row<In, Bands, Out>(reinterpret_cast<const In*>(VIPS_REGION_ADDR(in, need->left, y)), need->left,
                                     need->width, reinterpret_cast<Out*>(VIPS_REGION_ADDR(out, area.left, y)),
                                     area.left, area.width, state.taps, widened);
    return 0;
}

// The vertical pass sums whole rows, so the inner loops run along memory and
// vectorise.
template <class In, class Out>
int generate_vertical(VipsRegion* out, void* sequence, void*, void* client, gboolean*)
{
    auto* in = static_cast<VipsRegion*>(sequence);
    const auto& state = *static_cast<const ResampleState*>(client);
    if (!prepare_input(in, out, state))
        return -1;

    const VipsRect& area = out->valid;
    const auto& taps = state.taps;
    // Bands are interleaved and each is weighted alike, so a row counts as plain samples and the
    // vertical pass works for any number of bands.
    const int samples = area.width * out->im->Bands;
    ColumnSums sums;
    std::vector<const In*> rows(static_cast<std::size_t>(taps.count));
    for (int y = area.top; y < area.top + area.height; ++y) {
        const auto index = static_cast<std::size_t>(y);
        // Collects the input rows that this output row weighs, in the order of its weights.
        for (int k = 0; k < taps.count; ++k)
            rows[static_cast<std::size_t>(k)] =
                reinterpret_cast<const In*>(VIPS_REGION_ADDR(in, area.left, taps.first[index] + k));
        vertical_row(rows.data(), &taps.weights[index * static_cast<std::size_t>(taps.count)], taps.count, samples,
                     reinterpret_cast<Out*>(VIPS_REGION_ADDR(out, area.left, y)), sums);
    }
    return 0;
}

template <class In, class Out>
VipsGenerateFn generator_for(Axis axis, int bands)
{
    // The band count matters only across, where it is a template argument.
    if (axis == Axis::vertical)
        return generate_vertical<In, Out>;
    switch (bands) {
    case 1: return generate_horizontal<In, Out, 1>;
    case 3: return generate_horizontal<In, Out, 3>;
    case 4: return generate_horizontal<In, Out, 4>;
    default: throw std::invalid_argument("lanczos3_resample: only 1, 3 or 4 bands");
    }
}


}  // namespace

vips::VImage lanczos3_resample(const vips::VImage& image, Axis axis, int out_size, int first, int count,
                               double in_extent, VipsBandFormat format)
{
    const int in_size = axis == Axis::horizontal ? image.width() : image.height();
    // The default must be resolved before the checks, which would otherwise reject -1.
    if (count < 0)
        count = out_size;
    if (out_size < 1 || count < 1)
        throw std::invalid_argument("lanczos3_resample: the result must have at least one pixel");
    if (first < 0 || first + count > out_size)
        throw std::invalid_argument("lanczos3_resample: the window lies outside the result");

    const VipsBandFormat in_format = image.format();
    const VipsBandFormat out_format = format == VIPS_FORMAT_NOTSET ? in_format : format;
    const auto is = [&](VipsBandFormat in, VipsBandFormat out) { return in_format == in && out_format == out; };
    VipsGenerateFn generator;
    if (is(VIPS_FORMAT_UCHAR, VIPS_FORMAT_UCHAR))
        generator = generator_for<unsigned char, unsigned char>(axis, image.bands());
    else if (is(VIPS_FORMAT_FLOAT, VIPS_FORMAT_FLOAT))
        generator = generator_for<float, float>(axis, image.bands());
    else if (is(VIPS_FORMAT_UCHAR, VIPS_FORMAT_FLOAT))
        generator = generator_for<unsigned char, float>(axis, image.bands());
    else if (is(VIPS_FORMAT_FLOAT, VIPS_FORMAT_UCHAR))
        generator = generator_for<float, unsigned char>(axis, image.bands());
    else
        throw std::invalid_argument("lanczos3_resample: only 8-bit and float images");
    const bool across = axis == Axis::horizontal;
    // Across, an output row needs just the matching input row, which suits thin strips; down,
    // neighbouring rows share most of their input, which suits taller ones. Only the resampled
    // axis takes the size `count`, and the state is handed over along with its reference to the
    // input image.
    return generated_image(image, across ? VIPS_DEMAND_STYLE_THINSTRIP : VIPS_DEMAND_STYLE_FATSTRIP,
                           across ? count : image.width(), across ? image.height() : count,
                           std::make_unique<ResampleState>(
                               ResampleState{image, axis, lanczos3_taps(in_size, out_size, first, count, in_extent)}),
                           generator, out_format);
}

}  // namespace quillmere
