#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/job/option_table.h"

namespace quillmere {

// What the command line asks for. Option values are kept as typed and read
// later by the same rules as the window's controls.
struct BatchOptions {
    std::vector<std::pair<Option, std::string>> values;       // in the order given
    std::optional<std::string> preview_file;                  // --preview FILE.png
    std::optional<std::string> record_file;                   // --record FILE.csv
    std::optional<std::string> seed;                          // --seed N, as typed
    std::optional<std::string> shard;                         // --shard K/N, as typed
    std::optional<std::string> preview_grid;                  // --preview-grid K, as typed
    bool settings = false;                                    // --settings
    bool estimate = false;                                    // --estimate
    bool help = false;                                        // --help

    // `base` with every value given on the command line put over it.
    OptionTexts texts(OptionTexts base = {}) const;
};

// A command line that cannot be understood; what() says why.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Every option but a flag takes the next argument as its value verbatim,
// even when it starts with "-"; "--name=value" works too. A flag takes no
// value; one that is on by default is turned off by "--no-name".
// "--layout CxR" turns the custom layout on with C columns and R rows;
// "--per N" turns it off again, so the later of the two counts. Throws
// UsageError.
BatchOptions parse_batch_options(const std::vector<std::string>& arguments);

// The text --help prints: the job options as kOptions lists them, then the
// command's own.
const std::string& batch_usage();

}  // namespace quillmere
