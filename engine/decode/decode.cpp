#include "engine/decode/decode.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/color/color_profile.h"
#include "engine/decode/decode_scale.h"
#include "engine/decode/decoded_size.h"
#include "engine/decode/heif_decode.h"
#include "engine/decode/jpeg_decode.h"
#include "engine/decode/orientation.h"
#include "engine/decode/png_chunks.h"
#include "engine/files/paths.h"
#include "engine/job/pixel_limit.h"
#include "engine/library/evaluate_here.h"
#include "engine/library/vips_errors.h"
#include "engine/resample/resize.h"

namespace quillmere {

namespace {

// The brands of the ISO media file boxes that hold HEIF or AVIF pictures.
constexpr std::string_view kHeifBrands[] = {"heic", "heix", "hevc", "hevx", "heim",
                                            "heis", "mif1", "msf1", "avif", "avis"};

// Whether `head` starts with an ISO media `ftyp` box naming a HEIF or AVIF
// brand, as its major brand or as one of the compatible brands it lists.
bool is_heif(std::string_view head)
{
    if (head.size() < 12 || head.substr(4, 4) != "ftyp")
        return false;
    const auto byte = [&](std::size_t i) { return static_cast<std::size_t>(static_cast<unsigned char>(head[i])); };
    const std::size_t box = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
    const std::size_t end = std::min(head.size(), box);
    const auto heif_brand = [](std::string_view brand) {
        return std::find(std::begin(kHeifBrands), std::end(kHeifBrands), brand) != std::end(kHeifBrands);
    };
    if (heif_brand(head.substr(8, 4)))
        return true;
    // After the major brand and its version, the compatible brands.
    for (std::size_t at = 16; at + 4 <= end; at += 4) {
        if (heif_brand(head.substr(at, 4)))
            return true;
    }
    return false;
}

// Decoded sources up to this size are held whole: a watermark or a web
// photo, not a panorama or a scan.
constexpr std::size_t kMostHeldSourceBytes = 16u << 20;

std::size_t decoded_bytes(const vips::VImage& image)
{
    return static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height()) *
           static_cast<std::size_t>(image.bands());
}

vips::VImage load(const std::string& file, ImageFormat format, int shrink)
{
    auto options = vips::VImage::option()
                       ->set("access", VIPS_ACCESS_SEQUENTIAL)
                       ->set("fail_on", VIPS_FAIL_ON_ERROR);
    switch (format) {
    case ImageFormat::jpeg:
        return vips::VImage::jpegload(file.c_str(), options->set("shrink", shrink));
    case ImageFormat::webp:
        return vips::VImage::webpload(file.c_str(), options->set("scale", 1.0 / shrink));
    case ImageFormat::png:
        return vips::VImage::pngload(file.c_str(), options);
    case ImageFormat::heif:
        return vips::VImage::heifload(file.c_str(), options);
    case ImageFormat::other:
        break;
    }
    throw std::logic_error("unreachable");
}

// The power-of-two shrink the library's loader of `format` decodes at.
int load_shrink(ImageFormat format, PixelSize stored, PixelSize target)
{
    switch (format) {
    case ImageFormat::jpeg: return jpeg_shrink(stored.width, stored.height, target.width, target.height);
    case ImageFormat::webp: return webp_shrink(stored.width, stored.height, target.width, target.height);
    default: return 1;
    }
}

// How much of `image`, decoded from a source of `stored` size at 1/shrink,
// the source covers. libjpeg's reduced scales round a side up, its last pixel
// covering part of a block; libwebp scales the whole picture to the size it
// decodes to.
PixelExtent covered_extent(ImageFormat format, PixelSize stored, int shrink, const vips::VImage& image)
{
    if (format == ImageFormat::jpeg)
        return {static_cast<double>(stored.width) / shrink, static_cast<double>(stored.height) / shrink};
    return {static_cast<double>(image.width()), static_cast<double>(image.height())};
}

vips::VImage to_srgb8(vips::VImage image, Alpha alpha)
{
    if (image.interpretation() != VIPS_INTERPRETATION_sRGB || image.format() != VIPS_FORMAT_UCHAR)
        image = image.colourspace(VIPS_INTERPRETATION_sRGB);
    if (image.format() != VIPS_FORMAT_UCHAR)
        image = image.cast(VIPS_FORMAT_UCHAR);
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
        throw;
    } catch (const std::bad_alloc&) {
        throw UnreadableImage(path, context + ": out of memory");
    } catch (const std::runtime_error& error) {
        if (std::string_view(error.what()).starts_with(context))
            throw UnreadableImage(path, error.what());
        throw UnreadableImage(path, context + ": " + error.what());
    }
}

// The format by content; anything but JPEG, PNG and WebP (and HEIF or AVIF
// when asked for) is refused.
ImageFormat image_format(const std::filesystem::path& path, bool heif)
{
    const ImageFormat format = file_format(path);
    if (format == ImageFormat::heif && heif)
        return format;
    if (format == ImageFormat::other || format == ImageFormat::heif)
        throw std::runtime_error(heif ? "not a JPEG, PNG, WebP, HEIF or AVIF image" : "not a JPEG, PNG or WebP image");
    return format;
}

// The orientation the library read from the file's metadata. A HEIF decodes
// with its own turn and mirror (irot, imir) already applied by the decoder,
// which is how the format defines the picture; its Exif tag, if any, only
// repeats them and is never applied on top.
int library_orientation(const vips::VImage& header, ImageFormat format)
{
    if (format == ImageFormat::heif)
        return 1;
    return valid_orientation(vips_image_get_orientation(header.get_image()));
}

}  // namespace

ImageFormat file_format(const std::filesystem::path& path)
{
    std::array<char, 64> buffer{};
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot open the file");
    file.read(buffer.data(), buffer.size());
    const std::string_view head(buffer.data(), static_cast<std::size_t>(file.gcount()));
    if (head.starts_with("\xFF\xD8\xFF"))
        return ImageFormat::jpeg;
    if (head.starts_with("\x89PNG\r\n\x1A\n"))
        return ImageFormat::png;
    if (head.starts_with("RIFF") && head.size() >= 12 && head.substr(8, 4) == "WEBP")
        return ImageFormat::webp;
    if (is_heif(head))
        return ImageFormat::heif;
    return ImageFormat::other;
}

UnreadableImage UnreadableImage::because(std::filesystem::path path, const std::string& reason)
{
    std::string what = read_context(path) + ": " + reason;
    return UnreadableImage(std::move(path), what);
}

vips::VImage decode_image(const std::filesystem::path& path, Alpha alpha, int target_width, int target_height,
                          const ReadingOptions& reading)
{
    SourceDecoding source(path, alpha, reading);
    source.start({target_width, target_height}, {0, 0, target_width, target_height});
    return source.made([](const vips::VImage& image) { return image; });
}

SourceDecoding::SourceDecoding(const std::filesystem::path& path, Alpha alpha, const ReadingOptions& reading_options,
                               const CancelFlag* cancel)
    : path_(path), context_(read_context(path)), alpha_(alpha), reading_(reading_options), cancel_(cancel)
{
    reading(path_, context_, [&] {
        const ImageFormat format = image_format(path, reading_.heif);
        if (format == ImageFormat::jpeg) {
            stream_ = JpegStream::open(path, reading_);
            if (stream_) {
                stored_ = stream_->stored_size();
                orientation_ = reading_.upright ? stream_->orientation() : 1;
                return;
            }
        }
        if (format == ImageFormat::png)
            check_png_chunks(path);
        // Opening reads only the header, so the size check costs no decoding.
        header_ = load(path_text(path), format, 1);
        if (auto excess = pixel_limit_excess(header_->width(), header_->height()))
            throw std::runtime_error(*excess);
        stored_ = {header_->width(), header_->height()};
        orientation_ = reading_.upright ? library_orientation(*header_, format) : 1;
        format_ = format;
    });
}

SourceDecoding::~SourceDecoding() = default;

void SourceDecoding::start(PixelSize target, PixelRect window)
{
    reading(path_, context_, [&] {
        if (stream_) {
            stream_->start(target, window);
            covered_ = stream_->covered();
            return;
        }
        const int shrink = load_shrink(format_, stored_, target);
        // A HEIF is decoded by libheif here, not by the library's loader,
        // which can turn a picture of another size than declared into black.
        vips::VImage image = format_ == ImageFormat::heif ? decode_heif(path_)
                             : shrink == 1                ? *header_
                                                          : load(path_text(path_), format_, shrink);
        header_.reset();
        check_decoded_size({image.width(), image.height()}, stored_, shrink);
        covered_ = covered_extent(format_, stored_, shrink, image);
        if (reading_.srgb)
            image = convert_to_srgb(image);
        decoded_ = to_srgb8(image, alpha_);
        // A small source is decoded whole at once, and its resampling then
        // runs on every thread; a large one streams into its way.
        if (decoded_bytes(*decoded_) <= kMostHeldSourceBytes) {
            decoded_ = decoded_->copy_memory();
            vips_image_remove(decoded_->get_image(), VIPS_META_SEQUENTIAL);
        }
    });
}

vips::VImage SourceDecoding::made(const Way& way)
{
    std::optional<vips::VImage> result;
    std::string failure;
    try {
        const vips::VImage source = stream_ ? to_srgb8(stream_->image(), alpha_) : *decoded_;
        const vips::VImage made = way(source);
        result = evaluated_here(made, strip_rows_for(source, made.height()), cancel_);
    } catch (const vips::VError& error) {
        failure = take_vips_message(error);
    } catch (const std::bad_alloc&) {
        failure = "out of memory";
    } catch (const std::runtime_error& error) {
        failure = error.what();
    }
    // A file that fails part-way fails with the decoder's words; a way
    // stopped by a cancel leaves the decoder to stop at its next rows.
    const bool cancelled = !result && cancel_ && cancel_->load();
    if (stream_ && !cancelled)
        reading(path_, context_, [&] { stream_->finish(); });
    if (!result)
        throw UnreadableImage(path_, context_ + ": " + failure);
    return *result;
}

vips::VImage SourceDecoding::scaled(PixelSize size, PixelRect window)
{
    return made([&](const vips::VImage& source) { return resize_window(source, covered_, size, window); });
}

}  // namespace quillmere
