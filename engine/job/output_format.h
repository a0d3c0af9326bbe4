#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace quillmere {

// The file formats a grid can be saved in.
enum class OutputFormat { jpeg, webp, avif, png };

// Each format's file-name extension, in the order of OutputFormat.
inline constexpr std::array<std::string_view, 4> kFormatExtensions = {".jpg", ".webp", ".avif", ".png"};

constexpr std::string_view file_extension(OutputFormat format)
{
    return kFormatExtensions[static_cast<std::size_t>(format)];
}

// The longest side, in pixels, a file of each format holds, in the order of
// OutputFormat: JPEG's as libjpeg writes it, WebP's by its bitstream, and
// AVIF's as the common readers accept by their default limits (the encoder
// writes larger ones that they refuse); PNG's is past the pixel limit.
inline constexpr std::array<int, 4> kFormatLongestSides = {65'500, 16'383, 16'384, 1 << 30};

constexpr int longest_side(OutputFormat format) { return kFormatLongestSides[static_cast<std::size_t>(format)]; }

// Whether the format loses detail by its quality; PNG keeps every pixel.
constexpr bool is_lossy(OutputFormat format) { return format != OutputFormat::png; }

// A file-size limit's unit: the KB of web forms and upload limits.
inline constexpr std::size_t kBytesPerKb = 1000;

// How every grid of a job is encoded.
struct OutputEncoding {
    OutputFormat format = OutputFormat::jpeg;
    int quality = 0;            // 1 to 100, for the lossy formats
    int max_kb = 0;             // the largest file in KB (kBytesPerKb); 0: no limit
    bool srgb_profile = false;  // tag the file with a compact sRGB profile

    bool operator==(const OutputEncoding&) const = default;
};

}  // namespace quillmere
