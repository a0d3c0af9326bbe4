#include "engine/decode/pixel_buffer.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace quillmere {

namespace {

// Two sources are decoded at a time, so two blocks are enough to keep.
constexpr std::size_t kKeptBlocks = 2;

struct KeptBlock {
    std::unique_ptr<unsigned char[]> block;
    std::size_t capacity = 0;
};

struct KeptBlocks {
    std::mutex mutex;
    std::vector<KeptBlock> blocks;  // guarded by mutex
};

// Never destroyed: a thread still ending its work when the process exits
// may hand a block back after static objects are gone.
KeptBlocks& kept_blocks()
{
    static auto* kept = new KeptBlocks;
    return *kept;
}

}  // namespace

PixelBuffer::PixelBuffer(std::size_t bytes)
{
    {
        KeptBlocks& pool = kept_blocks();
        const std::lock_guard lock(pool.mutex);
        auto& kept = pool.blocks;
        // The smallest kept block that fits, so a large one stays for a large source.
        auto best = kept.end();
        for (auto it = kept.begin(); it != kept.end(); ++it) {
            if (it->capacity >= bytes && (best == kept.end() || it->capacity < best->capacity))
                best = it;
        }
        if (best != kept.end()) {
            block_ = std::move(best->block);
            capacity_ = best->capacity;
            kept.erase(best);
            return;
        }
    }
    block_.reset(new unsigned char[bytes]);
    capacity_ = bytes;
}

PixelBuffer::~PixelBuffer()
{
    if (!block_)
        return;
    KeptBlocks& pool = kept_blocks();
    const std::lock_guard lock(pool.mutex);
    auto& kept = pool.blocks;
    if (kept.size() < kKeptBlocks) {
        kept.push_back({std::move(block_), capacity_});
        return;
    }
    // Keep the larger blocks: they fit more of the sources to come.
    auto smallest = std::min_element(kept.begin(), kept.end(),
                                     [](const KeptBlock& a, const KeptBlock& b) { return a.capacity < b.capacity; });
    if (smallest->capacity < capacity_)
        *smallest = {std::move(block_), capacity_};
}

}  // namespace quillmere
