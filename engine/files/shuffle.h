#pragma once

#include <algorithm>
#include <cstdint>
#include <random>

namespace quillmere {

// The calling thread's own generator, seeded once from std::random_device, so
// the worker and the estimate can shuffle at the same time without a lock.
std::mt19937_64& thread_random_engine();

// A fresh seed from std::random_device, for a job that was given none.
std::uint64_t draw_seed();

// A uniform random shuffle: every order equally likely. With the calling
// thread's generator a new order on every call; with a job's own seeded
// generator the same orders again for the same seed and the same calls.
template <class Container>
void shuffle_uniformly(Container& items, std::mt19937_64& engine = thread_random_engine())
{
    std::shuffle(items.begin(), items.end(), engine);
}

}  // namespace quillmere
