#pragma once

#include <string>
#include <variant>
#include <vector>

#include "engine/job/rgb_image.h"

namespace quillmere {

// One line for the log, without a line terminator.
struct LogMessage {
    std::string text;
};

// Files saved so far out of the grids planned; or 0 of 1 for a job with nothing to do.
struct ProgressMessage {
    int done = 0;
    int total = 0;
};

// How far the planning walk has got, sent while it goes on: the folders
// listed and the images found in them so far.
struct PlanningMessage {
    long long folders = 0;
    long long photos = 0;
};

// The grid of a preview job, exactly as it would have been saved.
struct PreviewMessage {
    RgbImage image;
    int number = 1;    // its place in the plan, counted from 1
    int total = 1;     // the grids of the plan
    std::string name = {};  // the file it would be saved as, below the output folder
};

// How far a job that stopped with an error had got.
enum class ErrorKind {
    failed,           // it failed on its way; what it saved so far stays
    invalid_options,  // an option cannot be used: refused before anything was written
    refused,          // its plan would destroy what it reads: refused before anything was written
};

// The description of the failure that stopped the job; a DoneMessage follows at once.
struct ErrorMessage {
    std::string text;
    ErrorKind kind = ErrorKind::failed;
};

// The last message of every job, sent exactly once.
struct DoneMessage {
    int done = 0;
    int total = 0;
    bool cancelled = false;
    // The unreadable photos of the grids left out, one per grid, in the
    // order met; only a job that skips such grids has any.
    std::vector<std::string> skipped_photos = {};
    int kept = 0;  // of `done`, the grids whose files were there already and were kept
};

// A message from the worker to the front end. Messages are values: the worker
// keeps nothing of a payload after sending it.
using JobMessage =
    std::variant<LogMessage, ProgressMessage, PlanningMessage, PreviewMessage, ErrorMessage, DoneMessage>;

}  // namespace quillmere
