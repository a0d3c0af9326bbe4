/*
 * Sorting and shuffling reorder only the start offsets; the packed characters keep their
 * positions.
 */
#include "engine/files/name_list.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "engine/files/shuffle.h"

namespace quillmere {

void NameList::push_back(NativeName name)
{
    // Keeps each start within 32 bits, the closing null counted in.
    if (text_.size() + name.size() >= std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("A folder holds more than 4 GB of file names.");
    // "ab" and then "c" start at 0 and 3, with a null at 2.
    starts_.push_back(static_cast<std::uint32_t>(text_.size()));
    text_.append(name);
    text_.push_back(0);
}

void NameList::sort()
{
    std::sort(starts_.begin(), starts_.end(), [this](std::uint32_t a, std::uint32_t b) {
        return NativeName(text_.data() + a) < NativeName(text_.data() + b);
    });
}

void NameList::shuffle(std::mt19937_64& engine) { shuffle_uniformly(starts_, engine); }

void NameList::shrink_to_fit()
{
    text_.shrink_to_fit();
    starts_.shrink_to_fit();
}

}  // namespace quillmere
