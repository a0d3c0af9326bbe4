/*
 * Compares each side of a decoded picture with the header's side divided by the shrink, and throws
 * with both sizes in the message when either side matches neither rounding.
 */
#include "engine/decode/decoded_size.h"

#include <stdexcept>
#include <string>

namespace quillmere {

namespace {

// Whether `decoded` is `stored` divided by `shrink`, rounded down or up.
bool scaled_side(int decoded, int stored, int shrink)
{
    // A stored side of 1001 at shrink 8 allows 125 or 126; 1000 leaves no remainder and allows
    // only 125.
    const int down = stored / shrink;
    const int up = down + (stored % shrink != 0 ? 1 : 0);
    return decoded == down || decoded == up;
}

std::string size_text(PixelSize size)
{
    return std::to_string(size.width) + " x " + std::to_string(size.height);
}

}  // namespace

void check_decoded_size(PixelSize decoded, PixelSize header, int shrink)
{
    if (scaled_side(decoded.width, header.width, shrink) && scaled_side(decoded.height, header.height, shrink))
        return;
    const std::string scale = shrink == 1 ? "" : " at 1/" + std::to_string(shrink) + " scale";
    throw std::runtime_error("the picture is " + size_text(decoded) + " pixels" + scale + " but its header says " +
                             size_text(header));
}

}  // namespace quillmere
