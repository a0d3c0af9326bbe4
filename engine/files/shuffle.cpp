/*
 * Draws on std::random_device to seed one generator per thread and to make single seeds.
 */
#include "engine/files/shuffle.h"

namespace quillmere {

std::mt19937_64& thread_random_engine()
{
    thread_local std::mt19937_64 engine = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }();
    return engine;
}

std::uint64_t draw_seed()
{
    std::random_device device;
    // One 32-bit draw fills the upper half, another the lower.
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

}  // namespace quillmere
