/*
 * Builds the whole list in memory and saves it in one go. The constructor lays down the comment
 * and header lines, each add() appends one row in call order, and write() puts the text on disk,
 * so nothing is saved before that call. The folders kept at construction are the bases that add()
 * shortens paths against.
 */
#include "engine/worker/run_record.h"

#include <stdexcept>

#include "engine/files/atomic_file.h"
#include "engine/files/paths.h"
#include "engine/job/output_root.h"
#include "engine/text/csv.h"

namespace quillmere {

namespace {

// `path` as seen from the folder `base`; `path` itself when it lies elsewhere.
std::string relative_text(const std::filesystem::path& path, const std::filesystem::path& base)
{
    // Purely textual, without touching the disk, so both sides are normalized first:
    // "/in/./a/1.jpg" under "/in" gives "a/1.jpg".
    const std::filesystem::path relative = path.lexically_normal().lexically_relative(base.lexically_normal());
    return path_text(relative.empty() ? path : relative.lexically_normal());
}

}  // namespace

// Seed 7 on shard 2 of 3 starts the text with "# seed: 7; shard 2/3".
RunRecord::RunRecord(const JobParams& params, std::uint64_t seed)
    : file_(path_from_text(params.record_path)),
      input_(path_from_text(params.input_path)),
      output_root_(output_root(params)),
      watermarks_(path_from_text(params.watermark_path)),
      text_("# seed: " + std::to_string(seed) +
            (params.shard.count > 1
                 ? "; shard " + std::to_string(params.shard.index) + "/" + std::to_string(params.shard.count)
                 : "") +
            (!params.watermark_path.empty() && params.mark_use == MarkUse::cycle ? "; watermarks reused" : "") +
            "\r\n" +
            csv_line({"file", "number", "folder", "photos", "watermark"}))
{
}

void RunRecord::add(const PlannedFolder& folder, const GridTask& task, const std::filesystem::path& file,
                    long long number)
{
    std::string photos;
    for (const auto& source : task.sources)
        photos += (photos.empty() ? "" : "|") + relative_text(source, input_);
    text_ += csv_line({relative_text(file, output_root_), std::to_string(number), relative_text(folder.root, input_),
                       photos, task.watermark ? relative_text(*task.watermark, watermarks_) : ""});
}

void RunRecord::write() const
{
    const std::string context = "Cannot write the list of grids '" + path_text(file_) + "'";
    try {
        // A bare file name has no parent, so there is no folder to create.
        if (file_.has_parent_path())
            std::filesystem::create_directories(file_.parent_path());
        write_bytes_atomically(file_, text_);
    } catch (const std::filesystem::filesystem_error& error) {
        // Caught ahead of its base class std::exception to report just the system's reason, since
        // what() may repeat the paths.
        throw std::runtime_error(context + ": " + error.code().message());
    } catch (const std::exception& error) {
        throw std::runtime_error(context + ": " + error.what());
    }
}

}  // namespace quillmere
