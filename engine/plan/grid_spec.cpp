/*
 * Turns the options of a job into a finished grid specification, or refuses them with
 * InvalidOptions and a sentence that names the values at fault. Later checks build on what earlier
 * ones have passed: layout and canvas give the cells, canvas and upscale factor give the saved
 * size, cells and saved size place the text mark, and the saved size decides whether the file
 * format can hold the grid. The order of the calls therefore matters, and of several bad options
 * only the first one met is reported.
 */
#include "engine/plan/grid_spec.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "engine/job/pixel_limit.h"
#include "engine/options/color_reading.h"
#include "engine/options/option_texts.h"
#include "engine/text/human_int.h"
#include "engine/text/placeholders.h"
#include "engine/text/unicode.h"

namespace quillmere {

namespace {

// A number as a person would write it: "2.5", "1500", "1e+300", never 300 digits.
std::string number_text(double number)
{
    // Ten significant digits with sign, point and exponent stay well under 32 characters, so the
    // text is not cut.
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", number);
    return text;
}

std::string count_text(int count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// A custom layout is tested first so that its own message names its columns and rows; an empty
// result from job_layout() after that is reported as a bad number of images.
Layout checked_layout(const JobParams& params)
{
    if (params.layout && !is_usable_layout(*params.layout))
        throw InvalidOptions("Custom layout " + std::to_string(params.layout->cols) + " x " +
                             std::to_string(params.layout->rows) + " cannot be used: columns and rows go from 1 to " +
                             std::to_string(kMaxLayoutSide) + ", and a grid needs at least two cells.");
    if (const std::optional<Layout> layout = job_layout(params))
        return *layout;
    throw InvalidOptions("Images per grid must be 2, 4, 6, or 8.");
}

// Passes the parser's words on under the exception type that the other checks throw, so a caller
// handles one type for a bad option.
Rgb checked_color(const std::string& text, std::string_view role)
{
    try {
        return parse_color(text, role);
    } catch (const std::invalid_argument& error) {
        throw InvalidOptions(error.what());
    }
}

PixelSize checked_canvas(int width, int height)
{
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    if (width <= 0 || height <= 0)
        throw InvalidOptions("Canvas size " + size + " has no pixels.");
    // Multiplied in 64 bits: 50000 x 50000 is 2,500,000,000, more than a 32-bit int holds.
    if (static_cast<std::int64_t>(width) * height > kMaxImagePixels)
        throw InvalidOptions("Canvas size " + size + " is above the limit of " + std::to_string(kMaxImagePixels) +
                             " pixels.");
    return {width, height};
}

// Refuses cells below one pixel on one axis, naming what leaves no room:
// the gap when the canvas less its margins would have room without it, the
// margin when the canvas would have room without that, else the canvas.
void check_cell_side(int cell, int canvas, int count, int gap, int margin, const char* side, const char* cells)
{
    if (cell >= 1)
        return;
    const std::string room_for = " no room for " + count_text(count, "cell", "cells") + " " + cells;
    const std::string on_canvas = " on a canvas " + count_text(canvas, "pixel", "pixels") + " " + side + ".";
    // Take a canvas of 100 for 4 cells. With margin 10, (100 - 20) / 4 = 20, so a cell would fit
    // without the gap and the gap is blamed. With margin 50, (100 - 100) / 4 = 0, so the gap is
    // not the cause alone; 100 / 4 = 25 then puts the blame on the margin. The long long factor
    // keeps a huge margin from overflowing.
    if (gap > 0 && (canvas - 2LL * margin) / count >= 1)
        throw InvalidOptions("A gap of " + std::to_string(gap) + " pixels leaves" + room_for + on_canvas);
    if (margin > 0 && canvas / count >= 1)
        throw InvalidOptions("A margin of " + std::to_string(margin) + " pixels leaves" + room_for + on_canvas);
    throw InvalidOptions("A canvas " + count_text(canvas, "pixel", "pixels") + " " + side + " has" + room_for + ".");
}

CellGeometry checked_cells(Layout layout, PixelSize canvas, int gap, int margin)
{
    const CellGeometry cells = cell_geometry(layout, canvas.width, canvas.height, gap, margin);
    check_cell_side(cells.cell_w, canvas.width, layout.cols, gap, margin, "wide", "across");
    check_cell_side(cells.cell_h, canvas.height, layout.rows, gap, margin, "high", "down");
    if (static_cast<std::int64_t>(cells.cell_w) * cells.cell_h > kMaxImagePixels)
        throw InvalidOptions("Cells of " + std::to_string(cells.cell_w) + " x " + std::to_string(cells.cell_h) +
                             " pixels are above the limit of " + std::to_string(kMaxImagePixels) +
                             " pixels: choose a larger gap or a smaller canvas.");
    return cells;
}

// Works in double until the limits have been checked, because converting an out-of-range double to
// int is undefined. Fractions are cut, not rounded: 1001 pixels at a factor of 1.5 give 1501.
PixelSize checked_output(PixelSize canvas, double factor)
{
    if (factor == 1.0)
        return canvas;
    const double width = std::trunc(canvas.width * factor);
    const double height = std::trunc(canvas.height * factor);
    const std::string start = "Upscale factor " + number_text(factor) + " makes the grid " + number_text(width) +
                              " x " + number_text(height) + " pixels, ";
    // Written as a negated test so that a factor that is not a number, for which both comparisons
    // are false, is refused here too.
    if (!(width >= 1 && height >= 1))
        throw InvalidOptions(start + "below one pixel.");
    if (width * height > static_cast<double>(kMaxImagePixels))
        throw InvalidOptions(start + "above the limit of " + std::to_string(kMaxImagePixels) + " pixels.");
    return {static_cast<int>(width), static_cast<int>(height)};
}

// The text mark on the grid as saved: its size and margin come from the
// first area, as every area is a cell of the same size, give or take the
// rounding of the upscale.
TextMarkLayout checked_text(const TextMarkStyle& style, int margin_percent, std::vector<PixelRect> areas)
{
    TextMarkLayout text;
    text.style = style;
    // Without a text the rest is skipped: the areas stay empty, and a bad text color or size is
    // not reported.
    if (style.text.empty())
        return text;
    try {
        // The filled text is thrown away; the call is made for the exception it throws on
        // placeholders it cannot accept.
        fill_placeholders(style.text, {});
    } catch (const std::invalid_argument& error) {
        throw InvalidOptions("Text mark \"" + quoted_part(printable_line(style.text)) + "\" has " + error.what() + ".");
    }
    text.color = checked_color(style.color, "text");
    // Copied before `areas` is moved from below, as the messages further down still need the size.
    const PixelSize area{areas.front().width, areas.front().height};
    text.height = percent_of_shorter_side(area, style.size);
    if (text.height < 1)
        throw InvalidOptions("Text size " + std::to_string(style.size) + " % makes the text below one pixel high in " +
                             std::to_string(area.width) + " x " + std::to_string(area.height) +
                             " pixels: choose a larger text size.");
    text.margin = percent_of_shorter_side(area, margin_percent);
    text.areas = std::move(areas);
    // The least a text is drawn at: one pixel, with its outline around it.
    const int least = 1 + (style.outline ? 2 * text_outline(1) : 0);
    // Measured only after height, margin and areas are set in `text`. Wide margins can make the
    // room negative, which the message shows as 0.
    const PixelSize room = text_room(text);
    if (room.width < least || room.height < least)
        throw InvalidOptions("Text mark needs at least " + std::to_string(least) + " x " + std::to_string(least) +
                             " pixels within its margins, and " + std::to_string(area.width) + " x " +
                             std::to_string(area.height) + " pixels with a margin of " +
                             std::to_string(text.margin) + " leave " + std::to_string(std::max(0, room.width)) +
                             " x " + std::to_string(std::max(0, room.height)) +
                             ": choose a larger size, a smaller mark margin or no text outline.");
    return text;
}

OutputEncoding checked_encoding(const JobParams& params, PixelSize output)
{
    const int longest = longest_side(params.format);
    if (output.width > longest || output.height > longest) {
        // The format's enum value is the index here, so kFormatChoices has to stay in the order of
        // the enum.
        const OptionChoice& format = kFormatChoices[static_cast<std::size_t>(params.format)];
        throw InvalidOptions("Grids of " + std::to_string(output.width) + " x " + std::to_string(output.height) +
                             " pixels are too large for " + std::string(format.words) + " files, which hold at most " +
                             human_int(longest) + " pixels a side: choose a smaller canvas or upscale factor, or " +
                             "another format.");
    }
    // A `max_kb` of 0 means no limit. A lossless format has no quality to lower to meet one, so
    // the pair is refused.
    if (params.max_kb > 0 && !is_lossy(params.format))
        throw InvalidOptions("Max file size " + std::to_string(params.max_kb) +
                             " KB cannot be kept by PNG files, which are lossless: choose jpeg, webp or avif, "
                             "or no limit.");
    return {params.format, params.quality, params.max_kb, params.reading.srgb};
}

}  // namespace

GridSpec make_grid_spec(const JobParams& params)
{
    GridSpec grid_spec;
    const Layout layout = checked_layout(params);
    grid_spec.background = checked_color(params.bg_color, "background");
    grid_spec.canvas = checked_canvas(params.total_w, params.total_h);
    grid_spec.cells = checked_cells(layout, grid_spec.canvas, params.gap, params.margin);
    grid_spec.fit = params.fit;
    grid_spec.reading = params.reading;
    grid_spec.upscale_factor = params.upscale_factor;
    grid_spec.output = checked_output(grid_spec.canvas, params.upscale_factor);
    grid_spec.mark.style = params.mark;
    // These areas are laid out in canvas pixels, while the text mark's areas below are in pixels
    // of the saved grid. Both marks share the same `on` choice, and the text takes its margin from
    // this mark's options.
    grid_spec.mark.areas = mark_areas(params.mark.on, grid_spec.cells, grid_spec.canvas, grid_spec.canvas);
    grid_spec.text = checked_text(params.text_mark, params.mark.margin,
                                  mark_areas(params.mark.on, grid_spec.cells, grid_spec.canvas, grid_spec.output));
    grid_spec.encoding = checked_encoding(params, grid_spec.output);
    return grid_spec;
}

}  // namespace quillmere
