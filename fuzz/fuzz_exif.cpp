// exif_orientation on any bytes: an orientation from 1 to 8, 1 for anything
// that is not an Exif block, and never a read outside the bytes.
#include <cstddef>

#include "engine/decode/exif_orientation.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    const int orientation = quillmere::exif_orientation(data, size);
    FUZZ_REQUIRE(orientation >= 1 && orientation <= 8);
    if (!quillmere::is_exif_block(data, size))
        FUZZ_REQUIRE(orientation == 1);
    return 0;
}
