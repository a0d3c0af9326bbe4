/*
 * Evaluates an image strip by strip from the calling thread into memory of its own, so a cancel
 * takes effect between strips. held_like() readies the result, evaluated_here() fills it through
 * one region, and strip_rows_for() works out a strip height from the source's size.
 */
#include "engine/library/evaluate_here.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace quillmere {

namespace {

struct RegionUnref {
    void operator()(VipsRegion* region) const { g_object_unref(region); }
};

// An image in memory with the size, format and metadata of `in`, unwritten.
// It is not linked into `in`'s pipeline, so it stands alone once filled.
vips::VImage held_like(VipsImage* in)
{
    vips::VImage out = vips::VImage::new_memory();
    VipsImage* raw = out.get_image();
    vips_image_init_fields(raw, in->Xsize, in->Ysize, in->Bands, in->BandFmt, in->Coding, in->Type, in->Xres,
                           in->Yres);
    gchar** fields = vips_image_get_fields(in);
    for (gchar** field = fields; *field; ++field) {
        GValue value{};
        if (vips_image_get(in, *field, &value) == 0) {
            vips_image_set(raw, *field, &value);
            g_value_unset(&value);
        }
    }
    g_strfreev(fields);
    // Allocates the pixels from the header set above, so it must come after it and before any row
    // is copied.
    if (vips_image_write_prepare(raw))
        throw vips::VError();
    return out;
}

}  // namespace

vips::VImage evaluated_here(const vips::VImage& image, int strip_rows, const CancelFlag* cancel)
{
    VipsImage* in = image.get_image();
    // Already in memory: the same image is returned, and the cancel flag is not looked at.
    if (in->dtype == VIPS_IMAGE_SETBUF || in->dtype == VIPS_IMAGE_SETBUF_FOREIGN)
        return image;
    vips::VImage out = held_like(in);
    const std::unique_ptr<VipsRegion, RegionUnref> region(vips_region_new(in));
    const std::size_t line_bytes = VIPS_IMAGE_SIZEOF_LINE(in);
    strip_rows = std::clamp(strip_rows, 1, std::max(in->Ysize, 1));
    for (int top = 0; top < in->Ysize; top += strip_rows) {
        if (cancel && cancel->load())
            throw vips::VError("cancelled");
        // The last strip is cut to the rows left: 100 rows in strips of 48 give 48, 48 and 4.
        const VipsRect strip{0, top, in->Xsize, std::min(strip_rows, in->Ysize - top)};
        if (vips_region_prepare(region.get(), &strip))
            throw vips::VError();
        // Row by row, since a region's rows can lie further apart than line_bytes.
        for (int y = strip.top; y < strip.top + strip.height; ++y)
            std::memcpy(VIPS_IMAGE_ADDR(out.get_image(), 0, y), VIPS_REGION_ADDR(region.get(), 0, y), line_bytes);
    }
    return out;
}

int strip_rows_for(const vips::VImage& source, int height)
{
    const double source_bytes = static_cast<double>(source.width()) * source.height() * source.bands() *
                                VIPS_IMAGE_SIZEOF_ELEMENT(source.get_image());
    // A source of four times kSourceBytesPerStrip gives 0.25, so a height of 1000 gives strips of
    // 250 rows.
    const double share = std::min(1.0, static_cast<double>(kSourceBytesPerStrip) / std::max(source_bytes, 1.0));
    return std::max(16, static_cast<int>(height * share));
}

}  // namespace quillmere
