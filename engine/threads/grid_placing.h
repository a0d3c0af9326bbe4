#pragma once

#include <functional>
#include <future>
#include <optional>

#include "engine/library/save.h"

namespace quillmere {

// Puts the grids of a folder in place one at a time on a thread of its own,
// while the caller encodes the next: the flush to the disk waits for the
// disk, not for a core. A grid counts as saved only once placed, so what is
// said of it (`report`) runs on the caller's thread when the caller next
// waits (start() or finish()), in the order the grids were written.
class GridPlacing {
public:
    using Report = std::function<void(const SavedGrid&)>;

    GridPlacing() = default;
    // Waits for the grid being placed, if any, without reporting it: every
    // way out of a folder calls finish() or finish_after_failure() first.
    ~GridPlacing();
    GridPlacing(const GridPlacing&) = delete;
    GridPlacing& operator=(const GridPlacing&) = delete;

    // finish(), then starts placing `grid`.
    void start(WrittenGrid grid, Report report);

    // Waits for the grid being placed, if any, and reports it. Throws what
    // placing it threw, unreported.
    void finish();

    // finish() on the way out after another failure, which is the one passed
    // on: a failure of the placing itself is dropped.
    void finish_after_failure() noexcept;

private:
    std::optional<WrittenGrid> grid_;
    Report report_;
    std::future<void> placing_;  // declared last: waited for before the grid it places goes
};

}  // namespace quillmere
