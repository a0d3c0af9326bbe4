#pragma once

namespace quillmere {

// What a run does with a planned grid whose file is already there.
enum class ExistingGrids {
    replace,  // make the grid and save it over the file
    skip,     // keep the file as it is and count the grid as done: a run cut short goes on where it ended
};

// The part of the plan one process makes: the grids whose place p in the
// plan (from 0) has p mod count = index - 1. Every shard plans the whole job
// from the same seed, so together they make exactly the grids of one run.
struct Shard {
    int index = 1;  // 1 to count
    int count = 1;  // 1: the whole plan

    bool takes(long long place) const { return place % count == index - 1; }
    bool operator==(const Shard&) const = default;
};

}  // namespace quillmere
