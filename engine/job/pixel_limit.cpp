/*
 * Words the refusal of an image by its area alone; 16383 x 16383 is exactly the limit and passes.
 */
#include "engine/job/pixel_limit.h"

namespace quillmere {

std::optional<std::string> pixel_limit_excess(std::int64_t width, std::int64_t height)
{
    if (width * height <= kMaxImagePixels)
        return std::nullopt;
    return std::to_string(width) + " x " + std::to_string(height) + " pixels is above the limit of " +
           std::to_string(kMaxImagePixels) + " pixels";
}

}  // namespace quillmere
