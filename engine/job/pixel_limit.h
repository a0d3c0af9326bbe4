#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quillmere {

// Sources and canvases above this many pixels are refused before any pixel
// is decoded or allocated, so a decompression bomb fails fast instead of
// exhausting memory. The figure is the usual default of image servers.
inline constexpr std::int64_t kMaxImagePixels = 268'402'689;

// "<w> x <h> pixels is above the limit of ... pixels" when a source of that
// size is refused, else nothing.
std::optional<std::string> pixel_limit_excess(std::int64_t width, std::int64_t height);

}  // namespace quillmere
