#include "engine/grid/compose.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/grid/layout.h"
#include "engine/grid/side_by_side.h"
#include "engine/pixels/color.h"
#include "engine/pixels/decode.h"
#include "engine/pixels/imaging.h"

namespace quillmere {

namespace {

vips::VImage solid_canvas(int width, int height, const std::string& bg)
{
    // The color is read first: a bad color fails before any source is opened.
    const Rgb color = parse_color(bg);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    if (width <= 0 || height <= 0)
        throw std::invalid_argument("Canvas size " + size + " has no pixels.");
    if (static_cast<std::int64_t>(width) * height > kMaxImagePixels)
        throw std::invalid_argument("Canvas size " + size + " is above the limit of " +
                                    std::to_string(kMaxImagePixels) + " pixels.");
    return vips::VImage::black(width, height, vips::VImage::option()->set("bands", 3))
        .new_from_image({double(color[0]), double(color[1]), double(color[2])})
        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

}  // namespace

vips::VImage compose_grid(const PathList& group, int cols, int rows, int total_w, int total_h, int gap,
                          const std::string& bg, CellFit, const ReadingOptions&)
{
    const CellGeometry geometry = cell_geometry({cols, rows}, total_w, total_h, gap);
    vips::VImage canvas = solid_canvas(total_w, total_h, bg);
    // Two sources are decoded and scaled side by side, so both cores work on
    // the slowest part of a grid; each cell is finished and copied out
    // before its lane opens the next file.
    std::vector<vips::VImage> cells(group.size());
    for_each_side_by_side(group.size(), [&](std::size_t i) {
        SourceDecoding source(group[i], Alpha::drop, geometry.cell_w, geometry.cell_h);
        if (geometry.cell_w < 1 || geometry.cell_h < 1)
            throw std::invalid_argument("Cells of " + std::to_string(geometry.cell_w) + " x " +
                                        std::to_string(geometry.cell_h) +
                                        " pixels: the gap leaves no room on the canvas.");
        // Stretched to fill the cell, never cropped: the aspect ratio is not kept.
        cells[i] = source.resized(geometry.cell_w, geometry.cell_h);
    });
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const CellOrigin origin = geometry.origin(static_cast<int>(i));
        canvas = canvas.insert(cells[i], origin.x, origin.y);
    }
    return canvas;
}

}  // namespace quillmere
