#include "engine/library/jpeg_encode.h"

#include <csetjmp>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <jpeglib.h>

namespace quillmere {

namespace {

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

// The encoded bytes gather in a string that doubles as it fills; libjpeg
// only ever sees the free part of it.
struct StringDestination {
    jpeg_destination_mgr base;
    std::string bytes;

    static StringDestination& of(j_compress_ptr info) { return *reinterpret_cast<StringDestination*>(info->dest); }

    static void start(j_compress_ptr info)
    {
        StringDestination& self = of(info);
        self.bytes.resize(64 * 1024);
        self.base.next_output_byte = reinterpret_cast<JOCTET*>(self.bytes.data());
        self.base.free_in_buffer = self.bytes.size();
    }

    static boolean grow(j_compress_ptr info)
    {
        // Called only when the whole string is full.
        StringDestination& self = of(info);
        const std::size_t used = self.bytes.size();
        self.bytes.resize(2 * used);
        self.base.next_output_byte = reinterpret_cast<JOCTET*>(self.bytes.data()) + used;
        self.base.free_in_buffer = self.bytes.size() - used;
        return TRUE;
    }

    static void end(j_compress_ptr info)
    {
        StringDestination& self = of(info);
        self.bytes.resize(self.bytes.size() - self.base.free_in_buffer);
    }
};

// The compression itself, apart from anything with a destructor: a failure
// jumps back here, past nothing that needs unwinding.
bool compress(jpeg_compress_struct& info, ErrorManager& errors, const std::vector<JSAMPROW>& rows, int quality,
              const std::string& icc_profile)
{
    if (setjmp(errors.escape))
        return false;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    // The defaults keep the standard Huffman tables: tables made for each
    // grid saved under 2 % on photographs and took a second pass over every
    // block, up to twice the encoding time. Every component is kept at full
    // resolution.
    for (int c = 0; c < info.num_components; ++c) {
        info.comp_info[c].h_samp_factor = 1;
        info.comp_info[c].v_samp_factor = 1;
    }
    // No JFIF marker either: a grid carries no density or other metadata,
    // and a 3-component baseline JPEG is read as YCbCr without it.
    info.write_JFIF_header = FALSE;
    jpeg_start_compress(&info, TRUE);
    if (!icc_profile.empty())
        jpeg_write_icc_profile(&info, reinterpret_cast<const JOCTET*>(icc_profile.data()),
                               static_cast<unsigned>(icc_profile.size()));
    jpeg_write_scanlines(&info, const_cast<JSAMPARRAY>(rows.data()), static_cast<JDIMENSION>(rows.size()));
    jpeg_finish_compress(&info);
    return true;
}

}  // namespace

std::string encode_jpeg(const vips::VImage& image, int quality, const std::string& icc_profile)
{
    if (image.format() != VIPS_FORMAT_UCHAR || image.bands() != 3)
        throw vips::VError("a JPEG is written from 8-bit RGB only");
    const vips::VImage held = image.copy_memory();
    std::vector<JSAMPROW> rows(static_cast<std::size_t>(held.height()));
    for (int y = 0; y < held.height(); ++y)
        rows[y] = VIPS_IMAGE_ADDR(held.get_image(), 0, y);

    jpeg_compress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = on_error;
    jpeg_create_compress(&info);
    StringDestination destination{};
    destination.base.init_destination = StringDestination::start;
    destination.base.empty_output_buffer = StringDestination::grow;
    destination.base.term_destination = StringDestination::end;
    info.dest = &destination.base;
    info.image_width = static_cast<JDIMENSION>(held.width());
    info.image_height = static_cast<JDIMENSION>(held.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    const bool done = compress(info, errors, rows, quality, icc_profile);
    jpeg_destroy_compress(&info);
    if (!done)
        throw vips::VError(errors.message);
    return std::move(destination.bytes);
}

}  // namespace quillmere
