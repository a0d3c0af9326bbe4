#pragma once

namespace quillmere {

// Starts the image library once per process: only the JPEG, PNG and WebP
// loaders (and the HEIF file loader, which the decoding calls by name)
// stay reachable, and the operation cache is off so no file stays
// open and no decoded image outlives its grid; large buffers are kept for
// reuse from grid to grid. Safe to call more than once.
// Throws std::runtime_error when the library cannot start.
void init_imaging(const char* program_path);

}  // namespace quillmere
