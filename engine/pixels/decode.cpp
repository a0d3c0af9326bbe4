/*
 * Decodes image files into 8-bit sRGB in memory, choosing the decoder by the file's first bytes.
 * SourceDecoding opens the source in its constructor: a JPEG that JpegStream accepts is started
 * there and completed by whole() or resized(), while everything else is decoded at once by
 * decode_whole(). After construction exactly one of stream_ and decoded_ is set, and the other
 * methods branch on that. File failures pass through reading(), which turns them into
 * UnreadableImage with the path in front.
 */
#include "engine/pixels/decode.h"

#include <array>
#include <fstream>
#include <stdexcept>
#include <string>

#include "engine/files/paths.h"
#include "engine/pixels/decode_scale.h"
#include "engine/pixels/imaging.h"
#include "engine/pixels/jpeg_decode.h"
#include "engine/pixels/png_chunks.h"
#include "engine/pixels/resize.h"
#include "engine/pixels/vips_errors.h"

namespace quillmere {

namespace {

enum class Format { jpeg, png, webp, other };

Format sniff_format(const std::filesystem::path& path)
{
    // Twelve bytes reach the end of the longest test, "WEBP" at offset 8.
    std::array<unsigned char, 12> head{};
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot open the file");
    file.read(reinterpret_cast<char*>(head.data()), head.size());
    // The count of bytes really read guards short files: a 5-byte file cannot match the 8-byte PNG
    // signature. Comparing as unsigned char matters because 0xFF is negative where char is signed.
    const auto matches = [&](std::size_t offset, std::string_view magic) {
        return static_cast<std::size_t>(file.gcount()) >= offset + magic.size() &&
               std::equal(magic.begin(), magic.end(), head.begin() + static_cast<std::ptrdiff_t>(offset),
                          [](char m, unsigned char h) { return static_cast<unsigned char>(m) == h; });
    };
    if (matches(0, "\xFF\xD8\xFF"))
        return Format::jpeg;
    if (matches(0, "\x89PNG\r\n\x1A\n"))
        return Format::png;
    if (matches(0, "RIFF") && matches(8, "WEBP"))
        return Format::webp;
    return Format::other;
}

vips::VImage load(const std::string& file, Format format, int shrink)
{
    // Sequential access lets the pixels be read once, top to bottom, so callers copy the result to
    // memory before using it freely. With fail_on, a damaged file throws instead of yielding a
    // partly filled picture.
    auto options = vips::VImage::option()
                       ->set("access", VIPS_ACCESS_SEQUENTIAL)
                       ->set("fail_on", VIPS_FAIL_ON_ERROR);
    switch (format) {
    case Format::jpeg:
        return vips::VImage::jpegload(file.c_str(), options->set("shrink", shrink));
    case Format::webp:
        // WebP takes a factor where JPEG takes a divisor: a shrink of 4 becomes a scale of 0.25.
        return vips::VImage::webpload(file.c_str(), options->set("scale", 1.0 / shrink));
    case Format::png:
        return vips::VImage::pngload(file.c_str(), options);
    case Format::other:
        break;
    }
    throw std::logic_error("unreachable");
}

vips::VImage to_srgb8(vips::VImage image, Alpha alpha)
{
    if (image.interpretation() != VIPS_INTERPRETATION_sRGB || image.format() != VIPS_FORMAT_UCHAR)
        image = image.colourspace(VIPS_INTERPRETATION_sRGB);
    if (image.format() != VIPS_FORMAT_UCHAR)
        image = image.cast(VIPS_FORMAT_UCHAR);
    // Bands past the third are dropped here; with Alpha::keep the fourth stays, or an opaque one
    // of 255 is added.
    if (alpha == Alpha::drop)
        return image.bands() > 3 ? image.extract_band(0, vips::VImage::option()->set("n", 3)) : image;
    return image.bands() > 3 ? image.extract_band(0, vips::VImage::option()->set("n", 4))
                             : image.bandjoin_const({255});
}

std::string read_context(const std::filesystem::path& path)
{
    return "Cannot read image '" + path_text(path) + "'";
}

// Runs `work` on the file `path`, turning any failure into UnreadableImage
// with the words `context` in front, once.
template <class Work>
auto reading(const std::filesystem::path& path, const std::string& context, Work&& work)
{
    try {
        return with_vips_context(context, work);
    } catch (const UnreadableImage&) {
        // UnreadableImage is itself a runtime_error, so without this earlier handler it would be
        // wrapped a second time.
        throw;
    } catch (const std::runtime_error& error) {
        // A message that already starts with the context is passed on as it is, so the path is not
        // repeated.
        if (std::string_view(error.what()).starts_with(context))
            throw UnreadableImage(path, error.what());
        throw UnreadableImage(path, context + ": " + error.what());
    }
}

// The format by content; anything but JPEG, PNG and WebP is refused.
Format image_format(const std::filesystem::path& path)
{
    const Format format = sniff_format(path);
    if (format == Format::other)
        throw std::runtime_error("not a JPEG, PNG or WebP image");
    return format;
}

// Decodes a file the library reads whole: PNG, WebP, and JPEGs in colour
// spaces that the row decoder does not turn into RGB.
vips::VImage decode_whole(const std::filesystem::path& path, Format format, Alpha alpha, int target_width,
                          int target_height)
{
    const std::string file = path_text(path);
    if (format == Format::png)
        check_png_chunks(path);
    // Opening reads only the header, so the size check costs no decoding.
    const vips::VImage header = load(file, format, 1);
    // The limit applies to the full size, before any shrinking.
    if (auto excess = pixel_limit_excess(header.width(), header.height()))
        throw std::runtime_error(*excess);
    // WebP accepts a smaller reserve than JPEG: 4000 x 3600 for a 500 x 500 target gives a shrink
    // of 4 for WebP but 2 for JPEG.
    const int shrink = format == Format::png  ? 1
                       : format == Format::jpeg ? jpeg_shrink(header.width(), header.height(), target_width, target_height)
                                                : webp_shrink(header.width(), header.height(), target_width, target_height);
    // The scale is fixed when a file is opened, so a reduced decode has to open it again.
    const vips::VImage decoded = shrink == 1 ? header : load(file, format, shrink);
    // The copy forces the decoding to happen here, where reading() can still report a failure with
    // the path.
    return to_srgb8(decoded, alpha).copy_memory();
}

}  // namespace

vips::VImage decode_image(const std::filesystem::path& path, Alpha alpha, int target_width, int target_height)
{
    return SourceDecoding(path, alpha, target_width, target_height).whole();
}

SourceDecoding::SourceDecoding(const std::filesystem::path& path, Alpha alpha, int target_width, int target_height)
    : path_(path), context_(read_context(path)), alpha_(alpha)
{
    reading(path_, context_, [&] {
        const Format format = image_format(path);
        if (format == Format::jpeg) {
            stream_ = JpegStream::open(path, target_width, target_height);
            // A null stream means a JPEG the row decoder does not handle; it falls through to
            // decode_whole().
            if (stream_) {
                stream_->start();
                return;
            }
        }
        decoded_ = decode_whole(path, format, alpha, target_width, target_height);
    });
}

// Defined here because destroying the unique_ptr needs the complete JpegStream, which the header
// only declares.
SourceDecoding::~SourceDecoding() = default;

vips::VImage SourceDecoding::whole()
{
    if (!stream_)
        return *decoded_;
    // Finishing first reports a broken file before its image is converted.
    reading(path_, context_, [&] { stream_->finish(); });
    return reading(path_, context_, [&] { return to_srgb8(stream_->image(), alpha_).copy_memory(); });
}

vips::VImage SourceDecoding::resized(int width, int height)
{
    const auto scale = [&](const vips::VImage& source) { return resize_exact(source, width, height).copy_memory(); };
    if (!stream_)
        return with_vips_context("Cannot scale image", [&] { return scale(*decoded_); });

    std::optional<vips::VImage> cell;
    std::string scale_failure;
    try {
        // Resampling runs before finish(), so it can work on rows while the decoder is still
        // producing them.
        cell = scale(stream_->image());
    } catch (const vips::VError& error) {
        // The failure is only noted, since a broken file may be its real cause; finish() below
        // then throws first, with the better message.
        scale_failure = take_vips_message(error);
    }
    // A file that fails part-way fails the cell with the decoder's words.
    reading(path_, context_, [&] { stream_->finish(); });
    if (!cell)
        throw std::runtime_error("Cannot scale image: " + scale_failure);
    return *cell;
}

}  // namespace quillmere
