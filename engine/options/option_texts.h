#pragma once

#include <stdexcept>
#include <string>

#include "engine/job/job_params.h"
#include "engine/options/option_table.h"

namespace quillmere {

// A numeric option whose text is no number, or a number out of range.
// what() names the option and quotes its text.
class InvalidOptions : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the options into a job record, in a fixed order: requested, per,
// upscale, gap, bg, size, prefix, start number, then the three folders. The
// first numeric text that does not read throws InvalidOptions. Folders are
// trimmed but not checked here; that is the caller's next step.
JobParams collect_job_params(const OptionTexts& options, JobMode mode);

// The front ends' checks after collecting, in order: the input folder must
// exist, and a run needs an output folder. Returns the message to show, or an
// empty text when the job may start.
std::string check_job_folders(const JobParams& params);

}  // namespace quillmere
