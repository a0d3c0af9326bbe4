#include "engine/grid/photo_cell.h"

#include <new>
#include <stdexcept>

#include "engine/decode/decode.h"
#include "engine/decode/orientation.h"
#include "engine/files/paths.h"
#include "engine/grid/cell_placement.h"
#include "engine/library/solid_image.h"
#include "engine/library/vips_errors.h"

namespace quillmere {

vips::VImage make_cell(const std::filesystem::path& photo, const GridSpec& grid_spec)
{
    const PixelSize cell = grid_spec.cell_size();
    const CellFit fit = grid_spec.fit;
    SourceDecoding source(photo, Alpha::drop, grid_spec.reading);
    const int orientation = source.orientation();
    const CellPlacement placement = place_photo(shown_size(source.stored_size(), orientation), cell, fit);
    // The photo is resampled as stored, to the turned size, and only the
    // small result is turned: resampling never needs the source turned.
    const PixelSize scaled = shown_size(placement.scaled, orientation);
    // Decoded at the scale that the whole photo's way to `scaled` allows,
    // which for fill is larger than the cell, but only where the window is.
    const PixelRect window = stored_rect(placement.window, scaled, orientation);
    source.start(scaled, window);
    vips::VImage part = source.scaled(scaled, window);
    if (orientation == 1 && (fit == CellFit::stretch || fit == CellFit::fill))
        return part;
    // A failure here is still this photo's: it names the file, and a job
    // that skips unreadable photos skips it.
    try {
        return with_vips_context("Cannot scale image", [&] {
            part = turn_upright(part, orientation);
            if (fit == CellFit::fill_smart)
                part = part.smartcrop(cell.width, cell.height,
                                      vips::VImage::option()->set("interesting", VIPS_INTERESTING_ATTENTION));
            if (fit == CellFit::fit)
                part = solid_image(cell.width, cell.height, grid_spec.background)
                           .insert(part, placement.offset_x, placement.offset_y);
            return part.copy_memory();
        });
    } catch (const std::bad_alloc&) {
        throw UnreadableImage(photo, "Cannot read image '" + path_text(photo) + "': out of memory");
    } catch (const std::runtime_error& error) {
        throw UnreadableImage(photo, "Cannot read image '" + path_text(photo) + "': " + error.what());
    }
}

}  // namespace quillmere
