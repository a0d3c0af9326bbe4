#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "engine/files/file_identity.h"
#include "engine/job/job_params.h"

namespace quillmere {

// The folder a job's output tree starts in: the output root joined with the
// input folder's name, below which the input tree is mirrored. An input path
// ending in a separator has an empty name, and the tree starts in the output
// root itself.
std::filesystem::path output_root(const JobParams& params);

// The same from the two folders' texts, already trimmed.
std::filesystem::path output_root(std::string_view output_path, std::string_view input_path);

// The folder a walk of `input` passes over: the output tree starting in
// `output_base`, by identity, when it exists and is not the input folder
// itself. A walk that meets it inside the input tree turns away from it, so
// that earlier grids are never taken for photos; a walk never meets an
// output tree that lies elsewhere.
std::optional<FileIdentity> output_tree_to_pass_over(const std::filesystem::path& input,
                                                     const std::filesystem::path& output_base);

}  // namespace quillmere
