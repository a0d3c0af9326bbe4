#include "engine/job/output_root.h"

#include "engine/files/paths.h"

namespace quillmere {

std::filesystem::path output_root(const JobParams& params)
{
    return path_from_text(params.output_path) / path_from_text(params.input_path).filename();
}

}  // namespace quillmere
