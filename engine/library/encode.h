#pragma once

#include <string>

#include <vips/vips8>

#include "engine/job/output_format.h"

namespace quillmere {

// `image` encoded in memory as `format`, at `quality` (1 to 100) for the
// lossy formats, carrying no metadata but, with `srgb_profile`, the compact
// sRGB profile (compact_srgb_profile()). JPEG is encoded without chroma
// subsampling and with the standard Huffman tables; AVIF at 8 bits through the
// library's HEIF saver and its AV1 encoder; PNG losslessly. The same image
// and arguments always give the same bytes. Throws vips::VError.
std::string encode_image(const vips::VImage& image, OutputFormat format, int quality, bool srgb_profile);

// Refuses, before anything is written, a format that the image library here
// cannot write: throws InvalidOptions saying so (AVIF without an AV1 encoder).
void check_encoder(OutputFormat format);

}  // namespace quillmere
