#include "engine/library/encode.h"

#include "engine/library/jpeg_encode.h"
#include "engine/library/srgb_profile.h"
#include "engine/library/vips_errors.h"
#include "engine/options/option_texts.h"

namespace quillmere {

namespace {

// `image` without any metadata that it picked up from its sources (their
// profiles, Exif or XMP), tagged with the sRGB profile alone.
vips::VImage tagged_srgb(const vips::VImage& image)
{
    vips::VImage tagged = image.copy();
    gchar** fields = vips_image_get_fields(tagged.get_image());
    for (gchar** field = fields; *field; ++field)
        vips_image_remove(tagged.get_image(), *field);
    g_strfreev(fields);
    const std::string& profile = compact_srgb_profile();
    vips_image_set_blob_copy(tagged.get_image(), VIPS_META_ICC_NAME, profile.data(), profile.size());
    return tagged;
}

std::string take_bytes(VipsBlob* blob)
{
    std::size_t size = 0;
    const void* data = vips_blob_get(blob, &size);
    std::string bytes(static_cast<const char*>(data), size);
    vips_area_unref(VIPS_AREA(blob));
    return bytes;
}

}  // namespace

std::string encode_image(const vips::VImage& image, OutputFormat format, int quality, bool srgb_profile)
{
    // No chroma subsampling: at high quality the point is fidelity, and
    // 4:2:0 visibly softens the hard coloured edges of gaps and marks.
    if (format == OutputFormat::jpeg)
        return encode_jpeg(image, quality, srgb_profile ? compact_srgb_profile() : std::string());
    // Without the profile every piece of metadata is stripped, as grids
    // were always saved; with it, the image is bare but for the profile.
    const vips::VImage saved = srgb_profile ? tagged_srgb(image) : image;
    // Each saver hands back the encoded bytes as a blob the caller owns.
    vips::VOption* options = vips::VImage::option()->set("strip", !srgb_profile);
    VipsBlob* blob = nullptr;
    switch (format) {
    case OutputFormat::jpeg:
        break;  // encoded above
    case OutputFormat::webp:
        blob = saved.webpsave_buffer(options->set("Q", quality));
        break;
    case OutputFormat::avif:
        blob = saved.heifsave_buffer(options->set("Q", quality)
                                         ->set("compression", VIPS_FOREIGN_HEIF_COMPRESSION_AV1)
                                         ->set("bitdepth", 8));
        break;
    case OutputFormat::png:
        blob = saved.pngsave_buffer(options);
        break;
    }
    return take_bytes(blob);
}

void check_encoder(OutputFormat format)
{
    if (format != OutputFormat::avif)
        return;
    // The HEIF saver says whether it has an AV1 encoder only when asked to
    // use it, so a tiny image is encoded once.
    const vips::VImage probe = vips::VImage::black(8, 8, vips::VImage::option()->set("bands", 3));
    try {
        encode_image(probe.cast(VIPS_FORMAT_UCHAR), format, 50, false);
    } catch (const vips::VError& error) {
        throw InvalidOptions("Format avif cannot be written here: the image library has no AV1 encoder (" +
                             take_vips_message(error) + ").");
    }
}

}  // namespace quillmere
