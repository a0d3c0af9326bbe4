#include "engine/resample/ordered_reduction.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

#include "engine/library/generated_image.h"
#include "engine/resample/lanczos.h"
#include "engine/resample/resample_rows.h"

namespace quillmere {

namespace {

using Sample = unsigned char;

// Above this many bytes of input rows held for the vertical pass, the rows
// are narrowed by the horizontal pass as they come in, and only the narrowed
// rows are held. Only a very wide photo reduced to very few rows comes here
// (a 100000 x 2684 panorama fitted into a cell would hold 300 MB); photos
// of ordinary shapes hold a few megabytes and keep the pass order of every
// other resampling, pixel for pixel.
constexpr std::size_t kMostHeldBytes = 16u << 20;

// The rows of the input that the vertical pass still needs, each the
// columns [first, end) that the horizontal pass reads, in a ring of as many
// rows as one output row reads.
class RowRing {
public:
    RowRing(int rows, std::size_t samples) : rows_(rows), samples_(samples), data_(samples * rows) {}
    Sample* row(int index) { return &data_[static_cast<std::size_t>(index % rows_) * samples_]; }

private:
    int rows_;
    std::size_t samples_;
    std::vector<Sample> data_;
};

struct OrderedReduction {
    vips::VImage input;  // keeps the source alive as long as the result
    int bands;
    ResampleTaps rows;                  // the vertical pass, over the window's rows
    std::optional<ResampleTaps> columns;  // the horizontal pass, when the width changes
    InputSpan span;                     // the input columns that are read
    int window_x;                       // the first column kept, without a horizontal pass
    int width;                          // of the result
    bool across_first;                  // the horizontal pass goes first, as rows come in

    std::mutex mutex;
    RowRing ring;
    int next_input;  // guarded by mutex: the first input row not yet read
    int rows_made = 0;  // guarded by mutex
    std::vector<Sample> result;  // guarded by mutex: the rows made so far
    std::vector<Sample> summed;  // a row of the vertical pass, over the span, when it is the last pass
    std::vector<float> summed_exactly;  // the same before a horizontal pass, which rounds once for both
    std::vector<const Sample*> inputs;
    ColumnSums sums;
    std::vector<Pixel> widened;

    OrderedReduction(const vips::VImage& image, PixelExtent covered, PixelSize scaled, PixelRect window)
        : input(image),
          bands(image.bands()),
          rows(lanczos3_taps(image.height(), scaled.height, window.y, window.height, covered.height)),
          span(keeps_width(image, covered, scaled)
                   ? InputSpan{window.x, window.x + window.width}
                   : lanczos3_span(image.width(), scaled.width, window.x, window.width, covered.width)),
          window_x(window.x),
          width(window.width),
          across_first(scaled.width < covered.width &&
                       held_bytes(rows.count, span.end - span.first, bands) > kMostHeldBytes),
          ring(rows.count, static_cast<std::size_t>(across_first ? width : span.end - span.first) *
                               static_cast<std::size_t>(bands)),
          next_input(rows.first.front()),
          result(static_cast<std::size_t>(window.height) * static_cast<std::size_t>(width) *
                 static_cast<std::size_t>(bands)),
          summed(static_cast<std::size_t>(span.end - span.first) * static_cast<std::size_t>(bands)),
          inputs(static_cast<std::size_t>(rows.count))
    {
        if (!keeps_width(image, covered, scaled))
            columns = lanczos3_taps(image.width(), scaled.width, window.x, window.width, covered.width);
    }

    // Whether the width is already at size, covered whole: then it is only cut.
    static bool keeps_width(const vips::VImage& image, PixelExtent covered, PixelSize scaled)
    {
        return scaled.width == image.width() && covered.width == image.width();
    }

    static std::size_t held_bytes(int rows, int width, int bands)
    {
        return static_cast<std::size_t>(rows) * static_cast<std::size_t>(width) * static_cast<std::size_t>(bands);
    }

    std::size_t row_samples() const { return static_cast<std::size_t>(width) * static_cast<std::size_t>(bands); }

    // Reads the input rows up to `end` into the ring, through `region`.
    bool read_to(VipsRegion* region, int end)
    {
        const std::size_t samples = summed.size();
        while (next_input < end) {
            // Strips of at most 16 rows: never more than the ring holds
            // past the rows still needed.
            const int count = std::min(end - next_input, 16);
            VipsRect strip{span.first, next_input, span.end - span.first, count};
            if (vips_region_prepare(region, &strip))
                return false;
            for (int y = next_input; y < next_input + count; ++y) {
                const auto* row = reinterpret_cast<const Sample*>(VIPS_REGION_ADDR(region, span.first, y));
                if (across_first)
                    horizontal(row, ring.row(y));
                else
                    std::memcpy(ring.row(y), row, samples);
            }
            next_input += count;
        }
        return true;
    }

    // The horizontal pass of `row`, the input columns of the span, into `q`.
    template <class In>
    void horizontal(const In* row, Sample* q)
    {
        const int row_width = span.end - span.first;
        if (bands == 1)
            resample_row<In, 1, Sample>(row, span.first, row_width, q, 0, width, *columns, widened);
        else if (bands == 3)
            resample_row<In, 3, Sample>(row, span.first, row_width, q, 0, width, *columns, widened);
        else
            resample_row<In, 4, Sample>(row, span.first, row_width, q, 0, width, *columns, widened);
    }

    // Makes the next row of the result; false when the input fails.
    bool make_row(VipsRegion* region)
    {
        const auto y = static_cast<std::size_t>(rows_made);
        const int first = rows.first[y];
        if (!read_to(region, first + rows.count))
            return false;
        for (int k = 0; k < rows.count; ++k)
            inputs[static_cast<std::size_t>(k)] = ring.row(first + k);
        const float* weights = &rows.weights[y * static_cast<std::size_t>(rows.count)];
        Sample* q = &result[y * row_samples()];
        if (across_first) {
            vertical_row(inputs.data(), weights, rows.count, static_cast<int>(row_samples()), q, sums);
            ++rows_made;
            return true;
        }
        if (columns) {
            summed_exactly.resize(summed.size());
            vertical_row(inputs.data(), weights, rows.count, static_cast<int>(summed.size()), summed_exactly.data(),
                         sums);
            horizontal(summed_exactly.data(), q);
            ++rows_made;
            return true;
        }
        vertical_row(inputs.data(), weights, rows.count, static_cast<int>(summed.size()), summed.data(), sums);
        std::memcpy(q, &summed[static_cast<std::size_t>(window_x - span.first) * static_cast<std::size_t>(bands)],
                    row_samples());
        ++rows_made;
        return true;
    }
};

int generate(VipsRegion* out, void* sequence, void*, void* client, gboolean*)
{
    auto* in = static_cast<VipsRegion*>(sequence);
    auto& state = *static_cast<OrderedReduction*>(client);
    const VipsRect& area = out->valid;
    std::lock_guard lock(state.mutex);
    while (state.rows_made < area.top + area.height) {
        if (!state.make_row(in))
            return -1;
    }
    const std::size_t pixel = static_cast<std::size_t>(state.bands);
    for (int y = area.top; y < area.top + area.height; ++y)
        std::memcpy(VIPS_REGION_ADDR(out, area.left, y),
                    &state.result[static_cast<std::size_t>(y) * state.row_samples() +
                                  static_cast<std::size_t>(area.left) * pixel],
                    static_cast<std::size_t>(area.width) * pixel);
    return 0;
}

}  // namespace

bool reads_in_order(const vips::VImage& image)
{
    const int bands = image.bands();
    return vips_image_is_sequential(image.get_image()) && image.format() == VIPS_FORMAT_UCHAR &&
           (bands == 1 || bands == 3 || bands == 4);
}

vips::VImage reduce_in_order(const vips::VImage& image, PixelExtent covered, PixelSize scaled, PixelRect window)
{
    if (!reads_in_order(image) || scaled.height >= covered.height)
        throw std::invalid_argument("reduce_in_order: only for a reduction down of an image read in order");
    return generated_image(image, VIPS_DEMAND_STYLE_FATSTRIP, window.width, window.height,
                           std::make_unique<OrderedReduction>(image, covered, scaled, window), generate);
}

}  // namespace quillmere
