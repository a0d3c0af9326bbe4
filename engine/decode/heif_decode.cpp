#include "engine/decode/heif_decode.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <libheif/heif.h>

#include "engine/decode/decoded_size.h"

namespace quillmere {

namespace {

// The largest width or height the image library's loader lets libheif
// accept; the same here, so that a file that opened there decodes here.
constexpr int kMaxSide = 0x4000;

void check(const heif_error& error)
{
    if (error.code != heif_error_Ok)
        throw std::runtime_error(error.message);
}

// The file as libheif reads it: opened by path, so that a name in any
// script opens on every system (libheif's own opening takes a narrow name),
// and read as libheif asks, not loaded whole.
class FileReader {
public:
    explicit FileReader(const std::filesystem::path& path) : file_(path, std::ios::binary)
    {
        if (!file_)
            throw std::runtime_error("cannot open the file");
        file_.seekg(0, std::ios::end);
        size_ = file_.tellg();
        file_.seekg(0);
    }

    const heif_reader* reader() const { return &reader_; }

private:
    static std::ifstream& file(void* self) { return static_cast<FileReader*>(self)->file_; }

    static std::int64_t position(void* self) { return file(self).tellg(); }

    static int read(void* data, std::size_t size, void* self)
    {
        file(self).read(static_cast<char*>(data), static_cast<std::streamsize>(size));
        return file(self) ? 0 : -1;
    }

    static int seek(std::int64_t at, void* self)
    {
        file(self).clear();
        file(self).seekg(at);
        return file(self) ? 0 : -1;
    }

    static heif_reader_grow_status wait_for_file_size(std::int64_t size, void* self)
    {
        return size <= static_cast<FileReader*>(self)->size_ ? heif_reader_grow_status_size_reached
                                                             : heif_reader_grow_status_size_beyond_eof;
    }

    std::ifstream file_;
    std::int64_t size_ = 0;
    heif_reader reader_{1, &position, &read, &seek, &wait_for_file_size};
};

struct FreeContext {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct ReleaseHandle {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ReleaseImage {
    void operator()(heif_image* image) const { heif_image_release(image); }
};
struct FreeOptions {
    void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};

// The ICC profile, for the kinds lcms reads (a full or a restricted one);
// a colour description by numbers (nclx) is passed over, as the library's
// loader does.
void attach_profile(heif_image_handle* handle, vips::VImage& image)
{
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
    if (type != heif_color_profile_type_prof && type != heif_color_profile_type_rICC)
        return;
    std::vector<unsigned char> profile(heif_image_handle_get_raw_color_profile_size(handle));
    check(heif_image_handle_get_raw_color_profile(handle, profile.data()));
    vips_image_set_blob_copy(image.get_image(), VIPS_META_ICC_NAME, profile.data(), profile.size());
}

// The layout of samples the library's loader asks libheif for: interleaved
// RGB or RGBA, 8-bit or big-endian 16-bit.
heif_chroma interleaved(int bits, bool alpha)
{
    if (bits == 8)
        return alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB;
    return alpha ? heif_chroma_interleaved_RRGGBBAA_BE : heif_chroma_interleaved_RRGGBB_BE;
}

// Copies the decoded rows into `image`, already given its fields. Deeper
// samples come big-endian and are shifted up to fill 16 bits.
void copy_rows(const heif_image* decoded, int bits, VipsImage* image)
{
    int stride = 0;
    const std::uint8_t* plane = heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
    if (plane == nullptr)
        throw std::runtime_error("unable to get image data");
    const std::size_t row = VIPS_IMAGE_SIZEOF_LINE(image);
    const int shift = 16 - bits;
    for (int y = 0; y < image->Ysize; ++y) {
        const std::uint8_t* from = plane + static_cast<std::ptrdiff_t>(stride) * y;
        VipsPel* to = VIPS_IMAGE_ADDR(image, 0, y);
        if (bits == 8) {
            std::memcpy(to, from, row);
            continue;
        }
        auto* samples = reinterpret_cast<std::uint16_t*>(to);
        for (std::size_t i = 0; i < row / 2; ++i)
            samples[i] = static_cast<std::uint16_t>(((from[2 * i] << 8) | from[2 * i + 1]) << shift);
    }
}

}  // namespace

vips::VImage decode_heif(const std::filesystem::path& path)
{
    FileReader file(path);
    const std::unique_ptr<heif_context, FreeContext> context(heif_context_alloc());
    heif_context_set_maximum_image_size_limit(context.get(), kMaxSide);
    check(heif_context_read_from_reader(context.get(), file.reader(), &file, nullptr));

    heif_image_handle* handle_pointer = nullptr;
    check(heif_context_get_primary_image_handle(context.get(), &handle_pointer));
    const std::unique_ptr<heif_image_handle, ReleaseHandle> handle(handle_pointer);
    const int bits = heif_image_handle_get_luma_bits_per_pixel(handle.get());
    // Deeper samples are shifted up by 16 - bits (copy_rows()), so only 8 to
    // 16 bits per sample are taken.
    if (bits < 8 || bits > 16)
        throw std::runtime_error("unsupported depth of " + std::to_string(bits) + " bits per sample");
    const bool alpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;

    heif_image* decoded_pointer = nullptr;
    const std::unique_ptr<heif_decoding_options, FreeOptions> options(heif_decoding_options_alloc());
    check(heif_decode_image(handle.get(), &decoded_pointer, heif_colorspace_RGB, interleaved(bits, alpha),
                            options.get()));
    const std::unique_ptr<heif_image, ReleaseImage> decoded(decoded_pointer);

    const int width = heif_image_get_width(decoded.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(decoded.get(), heif_channel_interleaved);
    check_decoded_size({width, height},
                       {heif_image_handle_get_width(handle.get()), heif_image_handle_get_height(handle.get())});

    vips::VImage image = vips::VImage::new_memory();
    vips_image_init_fields(image.get_image(), width, height, alpha ? 4 : 3,
                           bits == 8 ? VIPS_FORMAT_UCHAR : VIPS_FORMAT_USHORT, VIPS_CODING_NONE,
                           bits == 8 ? VIPS_INTERPRETATION_sRGB : VIPS_INTERPRETATION_RGB16, 1.0, 1.0);
    if (vips_image_write_prepare(image.get_image()) != 0)
        throw vips::VError();
    copy_rows(decoded.get(), bits, image.get_image());
    attach_profile(handle.get(), image);
    return image;
}

}  // namespace quillmere
