#pragma once

#include <algorithm>
#include <random>

namespace quillmere {

// The calling thread's own generator, seeded once from std::random_device, so
// the worker and the estimate can shuffle at the same time without a lock.
std::mt19937_64& thread_random_engine();

// A uniform random shuffle: every order equally likely, a new order on every call.
template <class Container>
void shuffle_uniformly(Container& items)
{
    std::shuffle(items.begin(), items.end(), thread_random_engine());
}

}  // namespace quillmere
