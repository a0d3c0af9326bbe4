#include "engine/grid/photo_cell.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>

#include "engine/decode/decode.h"
#include "engine/decode/orientation.h"
#include "engine/grid/cell_placement.h"
#include "engine/library/paste.h"
#include "engine/library/solid_image.h"
#include "engine/library/vips_errors.h"
#include "engine/resample/resize.h"

namespace quillmere {

namespace {

// The smart fill looks at the whole photo scaled to cover the cell while that
// is at most this many cells long; a longer photo (a panorama, a strip) is
// looked at squashed to that length, so the look costs what the cell does.
constexpr int kSmartLookCells = 8;

bool too_long_to_look_at(PixelSize scaled, PixelSize cell)
{
    return scaled.width > kSmartLookCells * static_cast<long long>(cell.width) ||
           scaled.height > kSmartLookCells * static_cast<long long>(cell.height);
}

// Where a stretch of `length` samples of a side of `scaled` samples starts
// when centred on `centre` (a position along that side) and kept inside it.
int centred_start(double centre, int length, int scaled)
{
    const long long start = std::llround(centre - length / 2.0);
    return static_cast<int>(std::clamp<long long>(start, 0, scaled - length));
}

// For a photo too long to look at whole, scaled to `scaled` (as seen): the
// stretch of it, kSmartLookCells cells long, around what the smart fill is
// drawn to on a look at the whole photo squashed to that length. The
// library's attention search works on a 32 x 32 reduction of what it is
// given, so on the whole photo it can only point at one of 32 stretches;
// the cell is then cut from this stretch as from any photo.
PixelRect smart_stretch(const std::filesystem::path& photo, const GridSpec& grid_spec, PixelSize scaled,
                        const CancelFlag* cancel)
{
    const PixelSize cell = grid_spec.cell_size();
    const auto shortened = [](int side, int cell_side) {
        return static_cast<int>(std::min<long long>(side, kSmartLookCells * static_cast<long long>(cell_side)));
    };
    const auto share = [](int cell_side, int look_side, int side) {
        return static_cast<int>(std::max<long long>(1, static_cast<long long>(cell_side) * look_side / side));
    };
    const PixelSize look{shortened(scaled.width, cell.width), shortened(scaled.height, cell.height)};
    SourceDecoding source(photo, Alpha::drop, grid_spec.reading, cancel);
    const int orientation = source.orientation();
    const PixelSize stored_look = shown_size(look, orientation);
    source.start(stored_look, {0, 0, stored_look.width, stored_look.height});
    const vips::VImage seen =
        turn_upright(source.scaled(stored_look, {0, 0, stored_look.width, stored_look.height}), orientation);
    int attention_x = 0;
    int attention_y = 0;
    with_vips_context("Cannot scale image", [&] {
        // The crop's size only places the crop; the attention is found on
        // the whole of `seen`.
        seen.smartcrop(share(cell.width, look.width, scaled.width), share(cell.height, look.height, scaled.height),
                       vips::VImage::option()
                           ->set("interesting", VIPS_INTERESTING_ATTENTION)
                           ->set("attention_x", &attention_x)
                           ->set("attention_y", &attention_y));
    });
    const double to_scaled_x = static_cast<double>(scaled.width) / look.width;
    const double to_scaled_y = static_cast<double>(scaled.height) / look.height;
    return {centred_start((attention_x + 0.5) * to_scaled_x, look.width, scaled.width),
            centred_start((attention_y + 0.5) * to_scaled_y, look.height, scaled.height), look.width, look.height};
}

// The steps after the resampling, on the small scaled photo: turned upright,
// cut by what it shows (smart fill), placed on the background (fit).
vips::VImage finish_cell(vips::VImage part, int orientation, CellFit fit, const CellPlacement& placement,
                         const GridSpec& grid_spec)
{
    const PixelSize cell = grid_spec.cell_size();
    return with_vips_context("Cannot scale image", [&] {
        part = turn_upright(part, orientation);
        if (fit == CellFit::fill_smart)
            part = part.smartcrop(cell.width, cell.height,
                                  vips::VImage::option()->set("interesting", VIPS_INTERESTING_ATTENTION));
        if (fit == CellFit::fit) {
            vips::VImage framed = solid_image(cell.width, cell.height, grid_spec.background);
            paste(framed, part, placement.offset_x, placement.offset_y);
            return framed;
        }
        return part.copy_memory();
    });
}

}  // namespace

vips::VImage make_cell(const std::filesystem::path& photo, const GridSpec& grid_spec, const CancelFlag* cancel)
{
    const PixelSize cell = grid_spec.cell_size();
    const CellFit fit = grid_spec.fit;
    SourceDecoding source(photo, Alpha::drop, grid_spec.reading, cancel);
    const int orientation = source.orientation();
    CellPlacement placement = place_photo(shown_size(source.stored_size(), orientation), cell, fit);
    // The smart fill cuts its cell from the whole scaled photo, or from the
    // stretch of a very long one that draws the eye.
    if (fit == CellFit::fill_smart && too_long_to_look_at(placement.scaled, cell))
        placement.window = smart_stretch(photo, grid_spec, placement.scaled, cancel);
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
        return finish_cell(part, orientation, fit, placement, grid_spec);
    } catch (const std::bad_alloc&) {
        throw UnreadableImage::because(photo, "out of memory");
    } catch (const std::runtime_error& error) {
        throw UnreadableImage::because(photo, error.what());
    }
}

}  // namespace quillmere
