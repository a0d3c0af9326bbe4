#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace quillmere {

// The most encodes that fitting one grid into a file size may take.
inline constexpr int kMaxSizeEncodes = 7;

// The lowest quality a size limit lowers a grid to.
inline constexpr int kLowestFittingQuality = 10;

// One grid's file as a size limit leaves it.
struct FittedEncoding {
    std::string bytes;  // the file's content
    int quality = 0;    // the quality it was encoded at
    bool fits = false;  // whether `bytes` is within the limit
};

// The encoding at the highest quality from kLowestFittingQuality (or
// `highest`, when that is lower) up to `highest` whose bytes number at most
// `limit`, or, when none does, the one at that lowest quality, marked as not
// fitting. `highest` is from 1 to 100. `encode` gives the bytes at one
// quality; it is called at most kMaxSizeEncodes times, never twice for one
// quality.
//
// Each try is aimed where the sizes found so far say the limit is met, first
// at `highest`, within a window that halves the qualities left undecided, so
// that the budget always suffices. The answer is exact when the size grows
// with the quality, as it does for the lossy formats: the next quality up
// does not fit.
FittedEncoding fit_in_size(int highest, std::size_t limit, const std::function<std::string(int quality)>& encode);

}  // namespace quillmere
