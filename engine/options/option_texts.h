#pragma once

#include <stdexcept>
#include <string>

#include "engine/job/job_params.h"

namespace quillmere {

// The option values as a front end holds them: the texts its controls show,
// under the names of the settings file. Initial values are the window's.
struct OptionTexts {
    std::string input;
    std::string output;
    std::string watermark;
    std::string requested = "100";
    std::string per = "2";
    std::string size = "600x1200";
    std::string upscale = "1.0";
    std::string gap = "0";
    std::string bg = "#000000";
    std::string prefix;
    std::string startnum = "1";
};

// A numeric option whose text is no number. what() describes the value.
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
