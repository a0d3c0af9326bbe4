#pragma once

namespace quillmere {

// How a source file is read. The defaults read JPEG, PNG and WebP files as
// stored: no orientation tag or embedded profile applied.
struct ReadingOptions {
    bool upright = false;  // apply the orientation tag
    bool srgb = false;     // convert an embedded color profile to sRGB
    bool heif = false;     // HEIC, HEIF and AVIF files are images too

    bool operator==(const ReadingOptions&) const = default;
};

// How a watermark is read: its colors as viewers show them, but as stored,
// never turned, since a mark is drawn for the grid's shape whatever its tag
// says.
constexpr ReadingOptions mark_reading(ReadingOptions reading)
{
    reading.upright = false;
    return reading;
}

}  // namespace quillmere
