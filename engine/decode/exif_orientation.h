#pragma once

#include <cstddef>

namespace quillmere {

// Whether an APP1 payload is an Exif block (and not, say, XMP).
bool is_exif_block(const unsigned char* data, std::size_t size);

// The orientation tag (0x0112) of the first image directory of a JPEG's
// Exif block: the payload of its APP1 marker, "Exif\0\0" and a TIFF
// structure in either byte order. 1 when the block is not Exif, has no such
// tag, holds another value than 1 to 8, or is damaged in any way; nothing is
// read outside `size` bytes.
int exif_orientation(const unsigned char* data, std::size_t size);

}  // namespace quillmere
