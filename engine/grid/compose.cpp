#include "engine/grid/compose.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/grid/photo_cell.h"
#include "engine/job/pixel_limit.h"
#include "engine/library/solid_image.h"
#include "engine/options/color_reading.h"
#include "engine/plan/layout.h"
#include "engine/threads/side_by_side.h"

namespace quillmere {

namespace {

vips::VImage solid_canvas(int width, int height, Rgb color)
{
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    if (width <= 0 || height <= 0)
        throw std::invalid_argument("Canvas size " + size + " has no pixels.");
    if (static_cast<std::int64_t>(width) * height > kMaxImagePixels)
        throw std::invalid_argument("Canvas size " + size + " is above the limit of " +
                                    std::to_string(kMaxImagePixels) + " pixels.");
    return solid_image(width, height, color);
}

}  // namespace

vips::VImage compose_grid(const PathList& group, int cols, int rows, int total_w, int total_h, int gap,
                          const std::string& bg, CellFit fit, const ReadingOptions& reading)
{
    const CellGeometry geometry = cell_geometry({cols, rows}, total_w, total_h, gap);
    // The color is read first: a bad color fails before any source is opened.
    const Rgb color = parse_color(bg);
    vips::VImage canvas = solid_canvas(total_w, total_h, color);
    // Two sources are decoded and scaled side by side, so both cores work on
    // the slowest part of a grid; each cell is finished and copied out
    // before its lane opens the next file.
    std::vector<vips::VImage> cells(group.size());
    for_each_side_by_side(group.size(), [&](std::size_t i) {
        // Every mode gives a whole cell, so overlapping cells cover each
        // other the same way whatever the fit.
        cells[i] = make_cell(group[i], {geometry.cell_w, geometry.cell_h}, fit, reading, color);
    });
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const CellOrigin origin = geometry.origin(static_cast<int>(i));
        canvas = canvas.insert(cells[i], origin.x, origin.y);
    }
    return canvas;
}

}  // namespace quillmere
