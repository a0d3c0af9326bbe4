#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/files/image_kinds.h"
#include "engine/job/job_queue.h"
#include "engine/job/option_table.h"
#include "engine/plan/short_folders.h"

namespace quillmere {

// What the folders allow: the grids, and the folders the watermarks give
// fewer grids than their photos allow.
struct EstimatedGrids {
    std::int64_t grids = 0;
    ShortFolders short_of_marks;
};

// How many grids the folders allow, from the disk as it is now; nothing when
// the estimate cannot be given ("–"): an input text that names no folder, or
// images per grid without a layout (layout_for(); a 0 counts as 2, text
// that is no number as none).
//
// Every folder's capacity is its image count divided by per. Without an
// existing watermark folder the answer is the sum. With one, a folder whose
// key names a watermark subfolder counts up to that subfolder's size (each
// such folder against the whole subfolder), and the remaining folders share
// the top-level watermarks. Images and watermarks are the files named as one
// of `kinds`. It never plans or reserves, and reads no other option, so it
// is never below what a run with those kinds would plan.
//
// With an output folder text, the job's output tree (output_root()) is left
// out when it lies inside the input tree, as a run leaves it out, so that
// earlier grids are not counted as photos.
//
// A raised `cancel` stops the walk before its next folder, and the answer is
// then nothing.
//
// Throws std::filesystem::filesystem_error when the watermark folder exists
// but cannot be listed.
std::optional<std::int64_t> estimate_capacity(std::string_view input_text, std::string_view watermark_text,
                                              std::string_view per_text, ImageKinds kinds = ImageKinds::common,
                                              std::string_view output_text = {}, const CancelFlag* cancel = nullptr);

// The estimate of the options as the front ends hold them: the input,
// output and watermark folders, images per grid, the phone formats flag and
// the watermarks' use; with the custom layout on, its columns times rows
// photos per grid instead of images per grid. Nothing when the layout cannot
// be used (custom_layout()) or the watermarks' use is none of its choices.
// Its folders left short are named in walk order: a folder under a subfolder
// pool smaller than its capacity, and the folders the top-level pool runs
// out for (or that no pool serves). Reused watermarks leave short only the
// folders that no pool serves.
std::optional<EstimatedGrids> estimate_grids(const OptionTexts& options, const CancelFlag* cancel = nullptr);

// "Max grids available: 1,234", or "Max grids available: –" for nothing.
std::string estimate_label(std::optional<std::int64_t> estimate);

// The estimate's folders left short by the watermarks (short_of_marks_line());
// empty when there are none.
std::string estimate_short_line(const std::optional<EstimatedGrids>& estimate);

}  // namespace quillmere
