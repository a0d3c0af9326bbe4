// check_png_chunk_bytes on any bytes: it returns or throws
// std::runtime_error, and reads nothing outside the bytes.
#include <cstddef>
#include <stdexcept>
#include <string_view>

#include "engine/decode/png_chunks.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    try {
        quillmere::check_png_chunk_bytes(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const std::runtime_error&) {
    }
    return 0;
}
