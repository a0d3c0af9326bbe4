#include "engine/worker/grid_making.h"

#include "engine/grid/compose.h"
#include "engine/grid/text_mark.h"
#include "engine/grid/upscale.h"
#include "engine/grid/watermark.h"

namespace quillmere {

vips::VImage make_grid(const GridTask& task, const GridSpec& grid_spec, const CancelFlag* cancel)
{
    vips::VImage grid = compose_grid(task.sources, grid_spec, cancel);
    if (task.watermark)
        grid = apply_watermark(grid, *task.watermark, grid_spec.reading, cancel, grid_spec.mark);
    // The text at the size the grid is saved, so it stays sharp.
    grid = draw_text_mark(upscale_grid(grid, grid_spec), task.text, grid_spec.text);
    // Evaluated here, on the thread that makes it, not later by whoever saves
    // it. A plain grid is in memory already: its cells were pasted in place.
    return grid.copy_memory();
}

}  // namespace quillmere
