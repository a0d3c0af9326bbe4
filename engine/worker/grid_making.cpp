#include "engine/worker/grid_making.h"

#include "engine/grid/compose.h"
#include "engine/grid/upscale.h"
#include "engine/grid/watermark.h"

namespace quillmere {

vips::VImage make_grid(const GridTask& task, const JobParams& params, Layout layout)
{
    vips::VImage grid =
        compose_grid(task.sources, layout.cols, layout.rows, params.total_w, params.total_h, params.gap, params.bg_color,
                     params.fit, params.reading);
    if (task.watermark)
        grid = apply_watermark(grid, *task.watermark, params.reading);
    // Evaluated here, on the thread that makes it, not later by whoever saves it.
    return upscale_grid(grid, params.upscale_factor).copy_memory();
}

}  // namespace quillmere
