#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <vips/vips8>

#include "engine/job/job_queue.h"
#include "engine/job/pixel_types.h"
#include "engine/job/reading_options.h"
#include "engine/resample/pixel_extent.h"

namespace quillmere {

enum class Alpha { drop, keep };

// A file's format, recognised by its content.
enum class ImageFormat { jpeg, png, webp, heif, other };

// The format of the file `path` by its first bytes. Throws
// std::runtime_error when it cannot be opened.
ImageFormat file_format(const std::filesystem::path& path);

// A file that cannot be read as an image: missing, truncated, corrupt, of
// another format or above kMaxImagePixels. what() is "Cannot read image
// '<path>': " and the reason, in the library's own words where it gave some.
class UnreadableImage : public std::runtime_error {
public:
    UnreadableImage(std::filesystem::path path, const std::string& what)
        : std::runtime_error(what), path_(std::move(path))
    {
    }
    const std::filesystem::path& path() const { return path_; }

    // The failure of `path` for `reason`: "Cannot read image '<path>': <reason>".
    static UnreadableImage because(std::filesystem::path path, const std::string& reason);

private:
    std::filesystem::path path_;
};

// Decodes a JPEG, PNG or WebP file (and with `reading.heif` a HEIF or AVIF
// file), recognised by its content, into an 8-bit sRGB image in memory: 3
// bands with Alpha::drop, 4 with Alpha::keep (opaque when the file has no
// alpha). Grey, palette, 16-bit and CMYK sources are converted; an embedded
// profile is applied only with `reading.srgb` (color_profile.h). The image
// is as stored: an orientation tag is never applied here.
//
// JPEG and WebP decode at a reduced scale when the image is on its way to a
// much smaller target_width x target_height (decode_scale.h): decoding is
// where most of the time goes for camera photos in small cells.
//
// Throws UnreadableImage for a file that is missing, truncated, corrupt, of
// another format or above kMaxImagePixels, or whose picture decodes to
// another size than its header declares (decoded_size.h).
vips::VImage decode_image(const std::filesystem::path& path, Alpha alpha, int target_width, int target_height,
                          const ReadingOptions& reading = {});

class JpegStream;

// A source on its way into a cell or onto a grid: opened and checked at once,
// then decoded at the scale its way asks for, and made into what the way
// makes of it. A JPEG decodes on a thread of its own while the resampling
// already works on the rows it has, and is held at the decoded scale. Other
// formats are held whole when they are small (up to 16 MB decoded: a
// watermark, a web photo), and otherwise stream, row by row, straight into
// the way, so a source of any size costs memory in proportion to what is
// made of it.
class SourceDecoding {
public:
    using Way = std::function<vips::VImage(const vips::VImage&)>;

    // Reads the file's header (the whole file for PNG), to be decoded as
    // decode_image() describes. With `cancel`, raising it stops the decoding
    // within a strip of rows. Throws as decode_image() does.
    SourceDecoding(const std::filesystem::path& path, Alpha alpha, const ReadingOptions& reading = {},
                   const CancelFlag* cancel = nullptr);
    ~SourceDecoding();

    // The size as stored.
    PixelSize stored_size() const { return stored_; }

    // The orientation the source is seen at (orientation.h): its tag with
    // `reading.upright`, else 1.
    int orientation() const { return orientation_; }

    // Starts decoding, at a reduced scale when the whole source is on its
    // way to `target` (a size in its stored orientation), of which only
    // `window` is wanted: a JPEG then decodes only the part that resampling
    // to the window reads. Call once, before made(). Throws as
    // decode_image() does.
    void start(PixelSize target, PixelRect window);

    // How much of the decoded image the whole source covers (after start()):
    // its size, or less for a JPEG decoded at a reduced scale (pixel_extent.h).
    // A way that resamples maps this extent, not the size, onto its result.
    PixelExtent covered() const { return covered_; }

    // What `way` makes of the decoded image (at the scale it was decoded
    // at), evaluated into memory. `way` gets a lazy image that may be read
    // only once, top to bottom, as the library's operations read. Call once.
    // Throws UnreadableImage, "Cannot read image '<path>': ...", for any
    // failure on the way: the file's, the way's, out of memory, a cancel.
    vips::VImage made(const Way& way);

    // made() of the part `window` of the source resampled to `size`
    // (resize_window()).
    vips::VImage scaled(PixelSize size, PixelRect window);

private:
    std::filesystem::path path_;
    std::string context_;
    Alpha alpha_;
    ReadingOptions reading_;
    const CancelFlag* cancel_;
    PixelSize stored_;
    int orientation_ = 1;
    PixelExtent covered_;
    ImageFormat format_ = ImageFormat::other;
    std::unique_ptr<JpegStream> stream_;
    std::optional<vips::VImage> header_;   // formats other than JPEG: read, not decoded
    std::optional<vips::VImage> decoded_;  // formats other than JPEG: lazy, read in order
};

}  // namespace quillmere
