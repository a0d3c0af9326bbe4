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

}  // namespace quillmere
