#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "engine/job/option_table.h"
#include "engine/options/option_texts.h"

namespace quillmere {

// The batch command's options from argv[first] on, as "--KEY VALUE" pairs
// (flags take "true"), read into the job's parameters. Nothing, after a line
// on stderr naming `probe`, for an option the batch command does not have.
inline std::optional<JobParams> probe_job_params(int argc, char** argv, int first, JobMode mode, const char* probe)
{
    OptionTexts texts;
    for (int at = first; at + 1 < argc; at += 2) {
        const std::string name = std::string(argv[at]).substr(2);
        const OptionRow* row = find_command_line_option(name);
        if (!row) {
            std::fprintf(stderr, "%s: no option --%s\n", probe, name.c_str());
            return std::nullopt;
        }
        texts[row->option] = argv[at + 1];
    }
    return collect_job_params(texts, mode);
}

}  // namespace quillmere
