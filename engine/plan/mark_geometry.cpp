/*
 * Works out, in whole pixels, where watermarks and text go. A canvas is first cut into areas, the
 * whole grid or one per cell; each image mark is then sized for its area, checked to be at least
 * one pixel each way, and placed once or tiled. Mark places count from their area's own corner, so
 * the area's position still has to be added. Products of two sizes are taken in 64 bits before
 * dividing.
 */
#include "engine/plan/mark_geometry.h"

#include <algorithm>
#include <cstdint>

#include "engine/options/option_texts.h"
#include "engine/text/human_int.h"

namespace quillmere {

namespace {

// numerator / denominator, both positive, rounded half up.
int rounded_quotient(std::int64_t numerator, std::int64_t denominator)
{
    // Doubling both sides adds the half without fractions: 5 / 2 becomes (10 + 2) / 4 = 3.
    return static_cast<int>((2 * numerator + denominator) / (2 * denominator));
}

PixelSize scaled_to_width(PixelSize mark, int width)
{
    return {width, rounded_quotient(static_cast<std::int64_t>(width) * mark.height, mark.width)};
}

PixelSize scaled_to_height(PixelSize mark, int height)
{
    return {rounded_quotient(static_cast<std::int64_t>(height) * mark.width, mark.height), height};
}

// The whole mark as large as `room` holds it.
PixelSize fitted(PixelSize mark, PixelSize room)
{
    // Cross-multiplying compares the proportions exactly. A 400 x 100 mark in a 200 x 100 room
    // gives 40000 >= 20000, so width binds and it becomes 200 x 50.
    const bool width_bound =
        static_cast<std::int64_t>(mark.width) * room.height >= static_cast<std::int64_t>(mark.height) * room.width;
    return width_bound ? scaled_to_width(mark, room.width) : scaled_to_height(mark, room.height);
}

// An anchored or tiled mark: its share of the area's width, within the margins.
PixelSize sized(PixelSize area, PixelSize mark, int percent, int margin)
{
    const PixelSize room{area.width - 2 * margin, area.height - 2 * margin};
    // In a 1000 x 600 area at 20 percent with margin 30, a 100 x 400 mark would be 200 x 800; the
    // room is only 540 high, so it is fitted to 135 x 540. Margins that use up the area leave a
    // size below one pixel, which check_visible() refuses.
    const PixelSize wanted =
        scaled_to_width(mark, std::min(rounded_quotient(static_cast<std::int64_t>(area.width) * percent, 100),
                                       room.width));
    return wanted.height > room.height ? fitted(mark, room) : wanted;
}

// How many copies `side` long fit in `room`, `spacing` apart: at least one.
int copies(int room, int side, int spacing) { return std::max(1, (room + spacing) / (side + spacing)); }

// The start of a row of `count` copies `side` long, `spacing` apart, centred in `length`.
int centred_start(int length, int count, int side, int spacing)
{
    return (length - (count * side + (count - 1) * spacing)) / 2;
}

std::vector<PixelRect> tiled(PixelSize area, PixelSize size, int margin, const std::string& mark_name)
{
    // The margin is also the spacing between copies. With width 1000, margin 30 and copies 200
    // wide, (940 + 30) / 230 gives 4 across, starting at (1000 - 890) / 2 = 55.
    const int across = copies(area.width - 2 * margin, size.width, margin);
    const int down = copies(area.height - 2 * margin, size.height, margin);
    const std::int64_t count = static_cast<std::int64_t>(across) * down;
    // Counted in 64 bits and refused before any memory is reserved for the places.
    if (count > kMaxTileCopies)
        throw InvalidOptions("Mark placement tile lays " + human_int(count) + " copies of watermark '" + mark_name +
                             "' in " + std::to_string(area.width) + " x " + std::to_string(area.height) +
                             " pixels, more than " + human_int(kMaxTileCopies) + ": choose a larger mark size.");
    const int left = centred_start(area.width, across, size.width, margin);
    const int top = centred_start(area.height, down, size.height, margin);
    std::vector<PixelRect> places;
    places.reserve(static_cast<std::size_t>(count));
    for (int row = 0; row < down; ++row) {
        for (int column = 0; column < across; ++column)
            places.push_back({left + column * (size.width + margin), top + row * (size.height + margin), size.width,
                              size.height});
    }
    return places;
}

// Must run before tiling, which divides by the mark's size plus the margin. A very flat mark can
// round away: 1000 x 2 scaled to 200 wide is 0 high.
void check_visible(PixelSize size, const ImageMarkStyle& style, const std::string& mark_name)
{
    if (size.width >= 1 && size.height >= 1)
        return;
    const std::string option = style.place == MarkPlace::fit
                                   ? std::string("Mark placement fit")
                                   : "Mark size " + std::to_string(style.size) + " %";
    throw InvalidOptions(option + " makes watermark '" + mark_name + "' " + std::to_string(size.width) + " x " +
                         std::to_string(size.height) + " pixels, below one pixel: choose a larger mark size.");
}

}  // namespace

int text_outline(int font_px) { return std::max(1, (font_px + 12) / 24); }

PixelSize text_room(const TextMarkLayout& text)
{
    // Width and height take their minimum separately, since scaled cells can differ by a pixel, so
    // a text that fits this room fits every area.
    PixelSize room{0, 0};
    for (std::size_t i = 0; i < text.areas.size(); ++i) {
        const PixelRect& area = text.areas[i];
        room = i == 0 ? PixelSize{area.width, area.height}
                      : PixelSize{std::min(room.width, area.width), std::min(room.height, area.height)};
    }
    return {room.width - 2 * text.margin, room.height - 2 * text.margin};
}

std::vector<PixelRect> mark_areas(MarkOn on, const CellGeometry& cells, PixelSize canvas, PixelSize size)
{
    if (on == MarkOn::grid)
        return {{0, 0, size.width, size.height}};
    // Edges are scaled rather than sizes, so cells that touch on the canvas still touch
    // afterwards. Two cells 5 wide on a canvas of 10 scaled to 15 have edges 0, 7 and 15, and so
    // widths 7 and 8.
    const auto scaled = [](int at, int from, int to) {
        return static_cast<int>(static_cast<std::int64_t>(at) * to / from);
    };
    std::vector<PixelRect> areas;
    for (int index = 0; index < cells.layout.cols * cells.layout.rows; ++index) {
        const CellOrigin origin = cells.origin(index);
        const int left = scaled(origin.x, canvas.width, size.width);
        const int top = scaled(origin.y, canvas.height, size.height);
        areas.push_back({left, top, scaled(origin.x + cells.cell_w, canvas.width, size.width) - left,
                         scaled(origin.y + cells.cell_h, canvas.height, size.height) - top});
    }
    return areas;
}

int percent_of_shorter_side(PixelSize area, int percent)
{
    return rounded_quotient(static_cast<std::int64_t>(std::min(area.width, area.height)) * percent, 100);
}

PixelRect anchored(PixelSize area, PixelSize box, MarkPlace anchor, int margin)
{
    // Relies on MarkPlace listing the nine anchors in a run from top_left, row by row: index 5 is
    // column 2, row 1, the right edge at middle height. Centring ignores the margin.
    const int index = static_cast<int>(anchor) - static_cast<int>(MarkPlace::top_left);
    const auto start = [margin](int step, int length, int side) {
        return step == 0 ? margin : step == 1 ? (length - side) / 2 : length - margin - side;
    };
    return {start(index % 3, area.width, box.width), start(index / 3, area.height, box.height), box.width,
            box.height};
}

std::vector<PixelRect> image_mark_places(PixelSize area, PixelSize mark, const ImageMarkStyle& style,
                                         const std::string& mark_name)
{
    // Takes the area's exact shape, whatever the mark's own proportions, size setting or margin.
    if (style.place == MarkPlace::full)
        return {{0, 0, area.width, area.height}};
    if (style.place == MarkPlace::fit) {
        // Fitting uses the whole area, without margin, and centres what is left over.
        const PixelSize size = fitted(mark, area);
        check_visible(size, style, mark_name);
        return {{(area.width - size.width) / 2, (area.height - size.height) / 2, size.width, size.height}};
    }
    const int margin = percent_of_shorter_side(area, style.margin);
    const PixelSize size = sized(area, mark, style.size, margin);
    check_visible(size, style, mark_name);
    if (style.place == MarkPlace::tile)
        return tiled(area, size, margin, mark_name);
    return {anchored(area, size, style.place, margin)};
}

}  // namespace quillmere
