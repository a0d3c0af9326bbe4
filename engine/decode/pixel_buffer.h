#pragma once

#include <cstddef>
#include <memory>

namespace quillmere {

// Memory for one decoded source: tens of megabytes for a camera photo.
// Blocks that size, freed on one thread and wanted again on another, would
// pile up in the allocator's per-thread arenas; instead the last few freed
// blocks are kept here and handed to the next decoding that fits in one, so
// a job holds about what it uses at once. The bytes are not initialised.
class PixelBuffer {
public:
    explicit PixelBuffer(std::size_t bytes);
    ~PixelBuffer();  // keeps the block for the next source, or frees it
    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;

    unsigned char* data() { return block_.get(); }

private:
    std::unique_ptr<unsigned char[]> block_;
    std::size_t capacity_ = 0;
};

}  // namespace quillmere
