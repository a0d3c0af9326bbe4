#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/files/folder_listing.h"

namespace quillmere {

// The names of many files of one folder, packed: all their characters in one
// buffer, each name ended by a null, and where each name begins, in the
// list's own order. A name costs its length plus five bytes, where a path of
// its own would cost the folder's whole path again and a heap block.
class NameList {
public:
    // Adds `name` at the end. Throws std::length_error past 4 GB of names.
    void push_back(NativeName name);

    std::size_t size() const { return starts_.size(); }
    bool empty() const { return starts_.empty(); }
    NativeName operator[](std::size_t at) const { return text_.data() + starts_[at]; }

    // Byte order (code-unit order on Windows), as paths of one folder compare.
    void sort();

    // The order `engine` draws, the same one that shuffle_uniformly() gives a
    // list of as many paths.
    void shuffle(std::mt19937_64& engine);

    // Gives back the room kept for names to come.
    void shrink_to_fit();

private:
    std::basic_string<NativeName::value_type> text_;
    std::vector<std::uint32_t> starts_;
};

}  // namespace quillmere
