#pragma once

#include <cstddef>
#include <functional>

namespace quillmere {

// Calls work(i) for every i from 0 to count - 1, two at a time: on the
// calling thread and on one more, each taking the next index as it finishes
// the last. Returns when all are done. When some fail, no later index is
// started, and the failure of the lowest index is rethrown, so the caller
// sees the failure a one-at-a-time loop would have met first.
void for_each_side_by_side(std::size_t count, const std::function<void(std::size_t)>& work);

}  // namespace quillmere
