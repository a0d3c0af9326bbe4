#include "engine/grid/dilation.h"

#include <algorithm>
#include <utility>

namespace quillmere {

namespace {

using Plane = std::vector<std::uint8_t>;

// The largest of each run of `window` lines of `lines` (`count` lines, each
// `length` values, one after the other), the runs starting at every line:
// `count - window + 1` lines. The lines are cut in blocks of `window`: the
// largest so far from each block's start, and to each block's end, give any
// run, which spans at most two blocks, in one comparison a value. Whole lines
// at a time, so the loops run along memory.
Plane largest_of_runs(const Plane& lines, int count, int length, int window)
{
    const auto line = [length](auto& plane, int at) { return plane.data() + static_cast<std::size_t>(at) * length; };
    Plane from_start(lines.size()), to_end(lines.size());
    for (int at = 0; at < count; ++at) {
        const std::uint8_t* in = line(lines, at);
        std::uint8_t* out = line(from_start, at);
        const std::uint8_t* before = at % window == 0 ? in : line(from_start, at - 1);
        for (int i = 0; i < length; ++i)
            out[i] = std::max(before[i], in[i]);
    }
    for (int at = count - 1; at >= 0; --at) {
        const std::uint8_t* in = line(lines, at);
        std::uint8_t* out = line(to_end, at);
        const std::uint8_t* after = at % window == window - 1 || at == count - 1 ? in : line(to_end, at + 1);
        for (int i = 0; i < length; ++i)
            out[i] = std::max(after[i], in[i]);
    }
    Plane runs(static_cast<std::size_t>(count - window + 1) * length);
    for (int at = 0; at + window <= count; ++at) {
        const std::uint8_t* first = line(to_end, at);
        const std::uint8_t* last = line(from_start, at + window - 1);
        std::uint8_t* out = line(runs, at);
        for (int i = 0; i < length; ++i)
            out[i] = std::max(first[i], last[i]);
    }
    return runs;
}

// Each row of `rows` (`width` values each) with each value the largest within
// `radius` of it along the row, by the same blocks as largest_of_runs(), one
// row at a time.
void dilate_rows(Plane& rows, int width, int radius)
{
    const int window = 2 * radius + 1, length = width + 2 * radius;
    Plane row(static_cast<std::size_t>(length)), from_start(row.size()), to_end(row.size());
    for (std::size_t start = 0; start < rows.size(); start += static_cast<std::size_t>(width)) {
        std::uint8_t* values = rows.data() + start;
        std::copy_n(values, width, row.begin() + radius);
        for (int i = 0; i < length; ++i)
            from_start[i] = i % window == 0 ? row[i] : std::max(from_start[i - 1], row[i]);
        for (int i = length - 1; i >= 0; --i)
            to_end[i] = i % window == window - 1 || i == length - 1 ? row[i] : std::max(to_end[i + 1], row[i]);
        for (int x = 0; x < width; ++x)
            values[x] = std::max(to_end[x], from_start[x + window - 1]);
    }
}

}  // namespace

GreyPlane dilated(const GreyPlane& plane, int radius)
{
    const int width = plane.width, height = plane.height, window = 2 * radius + 1;
    // Down: the rows with `radius` rows of zeros above and below.
    Plane rows(static_cast<std::size_t>(width) * (height + 2 * radius));
    std::copy(plane.values.begin(), plane.values.end(),
              rows.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(radius) * width));
    rows = largest_of_runs(rows, height + 2 * radius, width, window);
    // Across, row by row.
    dilate_rows(rows, width, radius);
    return {width, height, std::move(rows)};
}

}  // namespace quillmere
