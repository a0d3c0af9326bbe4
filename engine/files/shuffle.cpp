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

}  // namespace quillmere
