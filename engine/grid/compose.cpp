#include "engine/grid/compose.h"

#include <vector>

#include "engine/grid/photo_cell.h"
#include "engine/library/paste.h"
#include "engine/library/solid_image.h"
#include "engine/threads/side_by_side.h"

namespace quillmere {

vips::VImage compose_grid(const PathList& group, const GridSpec& grid_spec, const CancelFlag* cancel)
{
    vips::VImage canvas = solid_image(grid_spec.canvas.width, grid_spec.canvas.height, grid_spec.background);
    // Two sources are decoded and scaled side by side, so both cores work on
    // the slowest part of a grid; each cell is finished and copied out
    // before its lane opens the next file.
    std::vector<vips::VImage> cells(group.size());
    for_each_side_by_side(group.size(), [&](std::size_t i) {
        // Every mode gives a whole cell, so overlapping cells cover each
        // other the same way whatever the fit.
        cells[i] = make_cell(group[i], grid_spec, cancel);
    });
    // Drawn in place, in order, so a later cell covers an earlier one.
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const CellOrigin origin = grid_spec.cells.origin(static_cast<int>(i));
        paste(canvas, cells[i], origin.x, origin.y);
    }
    return canvas;
}

}  // namespace quillmere
