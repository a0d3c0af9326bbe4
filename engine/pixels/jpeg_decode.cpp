#include "engine/pixels/jpeg_decode.h"

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include <jpeglib.h>
#include <jerror.h>

#include "engine/pixels/imaging.h"

namespace quillmere {

namespace {

// libjpeg reports failures through callbacks that must not return; they
// jump back to the decoding function, which then throws. No C++ object with
// a destructor lives between the setjmp and a jump.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf escape;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void on_error(j_common_ptr info)
{
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    info->err->format_message(info, errors->message);
    std::longjmp(errors->escape, 1);
}

void on_message(j_common_ptr info, int level)
{
    // Level -1 is a warning. A file cut short is a failure, as in the
    // library's own loader; other warnings are left alone.
    if (level == -1 && info->err->msg_code == JWRN_JPEG_EOF)
        on_error(info);
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::FILE* open_file(const std::filesystem::path& path)
{
#ifdef _WIN32
    return _wfopen(path.c_str(), L"rb");
#else
    return std::fopen(path.c_str(), "rb");
#endif
}

// The smallest M with ceil(size * M / 8) >= wanted on both axes.
int scale_numerator(int width, int height, int min_width, int min_height)
{
    for (int m = 1; m < 8; ++m) {
        if ((width * m + 7) / 8 >= min_width && (height * m + 7) / 8 >= min_height)
            return m;
    }
    return 8;
}

struct Decoded {
    int width = 0;
    int height = 0;
    unsigned char* pixels = nullptr;  // g_malloc'ed RGB, owned by the caller
};

// Returns false for a colour space that is not turned into RGB here.
// On failure, a size above the pixel limit included, fills `message` and
// returns true with no pixels.
bool decode(std::FILE* file, int min_width, int min_height, Decoded& out, std::string& message)
{
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = on_error;
    errors.base.emit_message = on_message;
    unsigned char* volatile pixels = nullptr;
    if (setjmp(errors.escape)) {
        g_free(pixels);
        jpeg_destroy_decompress(&info);
        message = errors.message;
        return true;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    if (auto excess = pixel_limit_excess(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        message = *excess;
        return true;
    }
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_RGB;
    info.scale_num = static_cast<unsigned>(
        scale_numerator(static_cast<int>(info.image_width), static_cast<int>(info.image_height), min_width, min_height));
    info.scale_denom = 8;
    jpeg_start_decompress(&info);
    const auto row_bytes = static_cast<std::size_t>(info.output_width) * 3;
    pixels = static_cast<unsigned char*>(g_malloc(row_bytes * info.output_height));
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels + row_bytes * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    out = {static_cast<int>(info.output_width), static_cast<int>(info.output_height), pixels};
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace

std::optional<vips::VImage> decode_jpeg_scaled(const std::filesystem::path& path, int min_width, int min_height)
{
    std::unique_ptr<std::FILE, FileCloser> file(open_file(path));
    if (!file)
        throw std::runtime_error("cannot open the file");
    Decoded decoded;
    std::string message;
    if (!decode(file.get(), min_width, min_height, decoded, message))
        return std::nullopt;
    if (!decoded.pixels)
        throw std::runtime_error(message);
    const std::size_t size = static_cast<std::size_t>(decoded.width) * decoded.height * 3;
    return vips::VImage::new_from_memory_steal(decoded.pixels, size, decoded.width, decoded.height, 3,
                                               VIPS_FORMAT_UCHAR)
        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

}  // namespace quillmere
