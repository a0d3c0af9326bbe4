#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "engine/job/job_params.h"
#include "engine/job/option_table.h"

namespace quillmere {

// An option that cannot be used: a text that does not read as its kind
// (what() names the option and quotes its text), or a value that no grid can
// be made with, found when the job's grid and plan are checked.
class InvalidOptions : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Whether a flag option's text, trimmed, is kFlagOn.
bool is_flag_on(const OptionTexts& options, Option option);

// The columns and rows of the custom layout when its flag is on; nothing
// when it is off. Throws InvalidOptions for columns or rows outside 1 to 8,
// or a layout of one cell.
std::optional<Layout> custom_layout(const OptionTexts& options);

// Reads the options into a job record, in a fixed order: requested, per,
// upscale, gap, bg, size, prefix, start number, number digits (0 to 6), then
// the three folders, the record and skip flags, the cell fit (one of its
// choices), the three reading flags, the image mark's place, size (1 to
// 100), margin (0 to 25), opacity (0 to 100) and cover, and the text mark:
// its text (blank: none), place, size (1 to 100), color, opacity (0 to 100),
// font and outline, then the custom layout (custom_layout()), the margin (0
// up), the format, the quality (1 to 100) and the file-size limit (0 up, in
// KB). The first numeric text that does not read or is out of
// its range, or a choice none of its row's, throws InvalidOptions. A blank
// color or font is the initial one; colors and the text's placeholders are
// read when the grid is worked out (make_grid_spec()). Folders are trimmed but not checked here; that is the
// caller's next step. A run with the record flag on keeps its record in the
// file the record file option names, trimmed, a relative name taken in the
// output tree's root folder; as "grids.csv" there when it names none.
JobParams collect_job_params(const OptionTexts& options, JobMode mode);

// The front ends' checks after collecting, in order: the input folder must
// exist, a run needs an output folder, a record may be neither a folder (nor
// a device, a FIFO or a socket) nor a file named like an image, which could
// be a photo, a watermark or a grid, and a preview file may be no folder,
// device, FIFO or socket. Returns the message to show, or an empty text when
// the job may start.
std::string check_job_folders(const JobParams& params);

}  // namespace quillmere
