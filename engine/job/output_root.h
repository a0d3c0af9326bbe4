#pragma once

#include <filesystem>

#include "engine/job/job_params.h"

namespace quillmere {

// The folder a job's output tree starts in: the output root joined with the
// input folder's name, below which the input tree is mirrored. An input path
// ending in a separator has an empty name, and the tree starts in the output
// root itself.
std::filesystem::path output_root(const JobParams& params);

}  // namespace quillmere
