/*
 * Places one grid at a time: start() first finishes the one before, and finish() drops the grid
 * before reporting it.
 */
#include "engine/threads/grid_placing.h"

#include <utility>

namespace quillmere {

GridPlacing::~GridPlacing()
{
    if (placing_.valid())
        placing_.wait();
}

void GridPlacing::start(WrittenGrid grid, Report report)
{
    finish();
    grid_.emplace(std::move(grid));
    report_ = std::move(report);
    // The thread points into grid_, so grid_ must not change until placing_ has been waited for.
    placing_ = std::async(std::launch::async, [placed = &*grid_] { placed->place(); });
}

void GridPlacing::finish()
{
    if (!placing_.valid())
        return;
    const Report report = std::exchange(report_, nullptr);
    const SavedGrid saved = grid_->saved();
    try {
        placing_.get();
    } catch (...) {
        grid_.reset();
        throw;
    }
    grid_.reset();
    report(saved);
}

void GridPlacing::finish_after_failure() noexcept
{
    try {
        finish();
    } catch (...) {
    }
}

}  // namespace quillmere
