#pragma once

#include <functional>

namespace quillmere {

// Runs `task` on a thread of the process's own that is idle, or on a new one
// when none is: a task never waits for another to end, so tasks that wait for
// each other cannot lock up. A thread whose task has ended waits for the
// next, and is never ended, so a job starts threads once, not for every grid
// or photo, and the buffers the image library keeps per thread serve the
// next task too. `task` must not throw; the caller learns of its end as it
// chooses (a promise, a future of a packaged task).
void run_on_spare_thread(std::function<void()> task);

// How many threads the process has started for tasks so far.
int spare_threads_started();

// How many of them wait for a task now.
int spare_threads_idle();

}  // namespace quillmere
