#pragma once

#include <filesystem>
#include <string_view>

namespace quillmere {

// Checks the chunk structure of a PNG file: every chunk lies within the file
// and carries the checksum of its contents, up to the closing IEND chunk.
// Throws std::runtime_error naming the first fault. The image library reads
// what follows the last row (the rest of the last data chunk, its checksum,
// the closing chunk) on whichever of its threads gets there, and whether a
// fault found there fails the image depends on timing: without this check a
// damaged or cut-short file could decode one time and fail the next.
void check_png_chunks(const std::filesystem::path& path);

// The same check on a whole file's bytes, signature included.
void check_png_chunk_bytes(std::string_view bytes);

}  // namespace quillmere
