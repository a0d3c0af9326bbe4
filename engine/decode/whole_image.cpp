/*
 * Tells whether a file is a complete image of the expected format and size, and returns the reason
 * when it is not. The checks run from cheap to costly: file type and length, detected format, the
 * decoder's header, then the framing that shows whether the end is there. Each step relies on the
 * ones before it, and the first that fails supplies the text.
 */
#include "engine/decode/whole_image.h"

#include <array>
#include <cstdint>
#include <fstream>

#include "engine/decode/decode.h"
#include "engine/job/option_table.h"

namespace quillmere {

namespace {

// AVIF is stored in a HEIF container, so it is compared as heif.
ImageFormat stored_as(OutputFormat format)
{
    switch (format) {
    case OutputFormat::jpeg: return ImageFormat::jpeg;
    case OutputFormat::webp: return ImageFormat::webp;
    case OutputFormat::avif: return ImageFormat::heif;
    case OutputFormat::png: return ImageFormat::png;
    }
    return ImageFormat::other;
}

std::uint64_t big_endian(const unsigned char* bytes, int count)
{
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// A JPEG ends with its end-of-image marker.
bool jpeg_is_whole(std::ifstream& file, std::uintmax_t length)
{
    std::array<unsigned char, 2> end{};
    // The length must be at least 2 or the subtraction wraps; why_not_whole_image() tests that
    // before calling is_whole().
    file.seekg(static_cast<std::streamoff>(length - 2));
    file.read(reinterpret_cast<char*>(end.data()), 2);
    return file && end[0] == 0xFF && end[1] == 0xD9;
}

// A WebP's RIFF header gives the length of all that follows it.
bool webp_is_whole(std::ifstream& file, std::uintmax_t length)
{
    std::array<unsigned char, 8> head{};
    file.read(reinterpret_cast<char*>(head.data()), 8);
    // RIFF lengths are little-endian. The top byte is widened before its shift, since 24 places
    // could push it into the sign bit of an int.
    const std::uint64_t riff = head[4] | (head[5] << 8) | (head[6] << 16) | (std::uint64_t{head[7]} << 24);
    // The length leaves out the 8 header bytes, and an odd one is followed by a padding byte: 101
    // means a file of 101 + 8 + 1 = 110 bytes.
    return file && riff + 8 + (riff & 1) == length;
}

// An AVIF is a chain of boxes, each giving its own length, that ends
// exactly at the end of the file.
bool boxes_are_whole(std::ifstream& file, std::uintmax_t length)
{
    std::uint64_t at = 0;
    while (at < length) {
        std::array<unsigned char, 16> head{};
        file.seekg(static_cast<std::streamoff>(at));
        if (length - at < 8 || !file.read(reinterpret_cast<char*>(head.data()), 8))
            return false;
        std::uint64_t box = big_endian(head.data(), 4);
        if (box == 0)
            return true;  // the last box runs to the end of the file
        // A length of 1 says that the real one follows the box type as 64 bits, so 16 header bytes
        // are needed.
        if (box == 1) {
            if (length - at < 16 || !file.read(reinterpret_cast<char*>(head.data() + 8), 8))
                return false;
            box = big_endian(head.data() + 8, 8);
        }
        // A box counts its own header, so less than 8 is invalid, and 0 from the 64-bit form would
        // keep the loop in place for good. Comparing with what is left, rather than adding to
        // `at`, avoids overflow.
        if (box < 8 || box > length - at)
            return false;
        at += box;
    }
    return true;
}

bool is_whole(const std::filesystem::path& path, OutputFormat format, std::uintmax_t length)
{
    std::ifstream file(path, std::ios::binary);
    switch (format) {
    case OutputFormat::jpeg: return jpeg_is_whole(file, length);
    case OutputFormat::webp: return webp_is_whole(file, length);
    case OutputFormat::avif: return boxes_are_whole(file, length);
    case OutputFormat::png: return true;  // its chunks are checked as its header is read
    }
    return false;
}

std::string size_text(PixelSize size) { return std::to_string(size.width) + " x " + std::to_string(size.height); }

}  // namespace

std::optional<std::string> why_not_whole_image(const std::filesystem::path& file, OutputFormat format,
                                               PixelSize size)
{
    // The error_code overloads turn a failed lookup into a returned reason instead of an
    // exception.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        return "is not a file";
    const std::uintmax_t length = std::filesystem::file_size(file, error);
    if (error)
        return "cannot be read: " + error.message();
    if (length == 0)
        return "is empty";
    // The enum value is the index into kFormatChoices, so both must keep the same order.
    const std::string format_name(kFormatChoices[static_cast<std::size_t>(format)].words);
    try {
        if (file_format(file) != stored_as(format))
            return "is not a " + format_name + " file";
        const SourceDecoding header(file, Alpha::drop, {.heif = format == OutputFormat::avif});
        // Compares the size as stored, before any orientation is applied.
        if (header.stored_size() != size)
            return "is " + size_text(header.stored_size()) + " pixels, not " + size_text(size);
    } catch (const UnreadableImage&) {
        return "cannot be read as a " + format_name + " file";
    } catch (const std::exception& unreadable) {
        return std::string("cannot be read: ") + unreadable.what();
    }
    if (length < 2 || !is_whole(file, format, length))
        return "is cut short";
    return std::nullopt;
}

}  // namespace quillmere
