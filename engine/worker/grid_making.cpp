#include "engine/worker/grid_making.h"

#include "engine/grid/compose.h"
#include "engine/grid/upscale.h"
#include "engine/grid/watermark.h"

namespace quillmere {

vips::VImage make_grid(const GridTask& task, const GridSpec& grid_spec)
{
    vips::VImage grid = compose_grid(task.sources, grid_spec);
    if (task.watermark)
        grid = apply_watermark(grid, *task.watermark, grid_spec.reading);
    // Evaluated here, on the thread that makes it, not later by whoever saves it.
    return upscale_grid(grid, grid_spec).copy_memory();
}

}  // namespace quillmere
