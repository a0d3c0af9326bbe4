/*
 * Walks a PNG held in memory chunk by chunk and throws at the first one that overruns the data or
 * fails its checksum. The path version reads the whole file and hands its bytes to the same walk,
 * which succeeds only on reaching IEND.
 */
#include "engine/decode/png_chunks.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include <zlib.h>

namespace quillmere {

namespace {

std::uint32_t read_big_endian(std::string_view bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

}  // namespace

void check_png_chunks(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot open the file");
    check_png_chunk_bytes(std::string{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()});
}

void check_png_chunk_bytes(std::string_view bytes)
{
    constexpr std::size_t kSignature = 8;
    // Each chunk: length (4), type (4), data (length), checksum of type and data (4).
    for (std::size_t at = kSignature; at + 12 <= bytes.size();) {
        const std::size_t length = read_big_endian(bytes, at);
        const std::string type(bytes.substr(at + 4, 4));
        // The loop condition keeps this subtraction from wrapping below zero.
        if (length > bytes.size() - at - 12)
            throw std::runtime_error("the PNG chunk " + type + " runs past the end of the file");
        const auto* covered = reinterpret_cast<const Bytef*>(bytes.data() + at + 4);
        const auto computed = static_cast<std::uint32_t>(crc32(0, covered, static_cast<uInt>(length + 4)));
        if (computed != read_big_endian(bytes, at + 8 + length))
            throw std::runtime_error("the PNG chunk " + type + " fails its checksum");
        if (type == "IEND")
            return;
        // A 13-byte chunk at 8 puts the next one at 8 + 12 + 13 = 33.
        at += 12 + length;
    }
    throw std::runtime_error("the file ends before the PNG's last chunk");
}

}  // namespace quillmere
