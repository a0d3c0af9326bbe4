#pragma once

#include <filesystem>

#include <vips/vips8>

namespace quillmere {

// Decodes the primary picture of a HEIF or AVIF file whole, with libheif, as
// the image library's own loader does: RGB, with alpha when the file has it,
// 8-bit (sRGB) or, for deeper pictures, 16-bit (RGB16) scaled up from the
// stored depth; turned and mirrored as the file says; with the file's ICC
// profile, if it has one. The library's loader (8.14) sizes its image by the
// header; its own check of the decoded size fails each row it is asked for,
// but the library's row cache turns a failed strip of rows into black with
// only a warning, so a picture declared no taller than one strip (16 rows)
// came out black without an error. Here such a picture is refused.
//
// Throws std::runtime_error: libheif's words when it cannot read or decode
// the file, or check_decoded_size()'s when the decoded picture is not the
// size the header declares.
vips::VImage decode_heif(const std::filesystem::path& path);

}  // namespace quillmere
