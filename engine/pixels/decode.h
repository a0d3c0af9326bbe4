#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <vips/vips8>

namespace quillmere {

enum class Alpha { drop, keep };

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

private:
    std::filesystem::path path_;
};

// Decodes a JPEG, PNG or WebP file, recognised by its content, into an 8-bit
// sRGB image in memory: 3 bands with Alpha::drop, 4 with Alpha::keep (opaque
// when the file has no alpha). Grey, palette, 16-bit and CMYK sources are
// converted; orientation tags and embedded profiles are not applied.
//
// JPEG and WebP decode at a reduced scale when the image is on its way to a
// much smaller target_width x target_height (decode_scale.h): decoding is
// where most of the time goes for camera photos in small cells.
//
// Throws UnreadableImage for a file that is missing, truncated, corrupt, of
// another format or above kMaxImagePixels.
vips::VImage decode_image(const std::filesystem::path& path, Alpha alpha, int target_width, int target_height);

class JpegStream;

// A source on its way into a cell or onto a grid: opened and checked at once,
// then decoded, and for a cell resampled to its size. A JPEG decodes on a
// thread of its own while the resampling already works on the rows it has;
// other formats decode first. Either way one decoded source is held.
class SourceDecoding {
public:
    // Reads the file's header (the whole file for formats other than JPEG),
    // to be decoded as decode_image() describes. Throws as decode_image() does.
    SourceDecoding(const std::filesystem::path& path, Alpha alpha, int target_width, int target_height);
    ~SourceDecoding();

    // The decoded image, at the scale it was decoded at, in memory.
    vips::VImage whole();

    // The source stretched to exactly width x height, in memory; 3 bands
    // with Alpha::drop. Throws std::runtime_error: "Cannot read image
    // '<path>': ..." when the file fails part-way, "Cannot scale image: ..."
    // when resampling fails.
    vips::VImage resized(int width, int height);

private:
    std::filesystem::path path_;
    std::string context_;
    Alpha alpha_;
    std::unique_ptr<JpegStream> stream_;
    std::optional<vips::VImage> decoded_;  // formats other than JPEG
};

}  // namespace quillmere
