#pragma once

#include <string>

#include <vips/vips8>

namespace quillmere {

// `image`, 8-bit sRGB with 3 bands, encoded as a baseline JPEG by libjpeg
// itself, at `quality` (1 to 100), without chroma subsampling and with the
// standard Huffman tables, in one call on the calling thread: no strips are
// handed between threads, which for a small grid cost more than the coding.
// The file carries no marker but, when `icc_profile` is not empty, that
// profile. The image is evaluated into memory first when it is
// not already there. Throws vips::VError with libjpeg's words.
std::string encode_jpeg(const vips::VImage& image, int quality, const std::string& icc_profile = {});

}  // namespace quillmere
