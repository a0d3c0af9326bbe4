/*
 * Places a job's output tree and finds, by file identity rather than path text, the one a walk
 * must avoid.
 */
#include "engine/job/output_root.h"

#include "engine/files/paths.h"

namespace quillmere {

std::filesystem::path output_root(const JobParams& params)
{
    return output_root(params.output_path, params.input_path);
}

std::filesystem::path output_root(std::string_view output_path, std::string_view input_path)
{
    return path_from_text(output_path) / path_from_text(input_path).filename();
}

std::optional<FileIdentity> output_tree_to_pass_over(const std::filesystem::path& input,
                                                     const std::filesystem::path& output_base)
{
    const std::optional<FileIdentity> output_identity = file_identity(output_base);
    // An output folder without an identity yields nothing either way: it equals an equally missing
    // input, or is returned empty.
    if (output_identity == file_identity(input))
        return std::nullopt;
    return output_identity;
}

}  // namespace quillmere
