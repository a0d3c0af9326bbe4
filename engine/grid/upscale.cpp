/*
 * Resamples the finished grid to the output size already held in its spec; the factor only decides
 * whether any resampling happens at all.
 */
#include "engine/grid/upscale.h"

#include "engine/library/vips_errors.h"
#include "engine/resample/resize.h"

namespace quillmere {

vips::VImage upscale_grid(const vips::VImage& grid, const GridSpec& grid_spec)
{
    if (grid_spec.upscale_factor == 1.0)
        return grid;
    return with_vips_context("Cannot upscale the grid",
                             [&] { return resize_exact(grid, grid_spec.output.width, grid_spec.output.height); });
}

}  // namespace quillmere
