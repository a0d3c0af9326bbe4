#include "engine/library/vips_errors.h"

#include <sstream>
#include <unordered_set>

namespace quillmere {

std::string take_vips_message(const vips::VError& error)
{
    const std::string text = error.what();
    vips_error_clear();
    // The library stacks one line per layer, and threads that meet the same
    // fault each add theirs: a log line must stay one line, each said once.
    std::istringstream lines(text);
    std::unordered_set<std::string> said;
    std::string message;
    for (std::string line; std::getline(lines, line);) {
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        if (line.empty() || !said.insert(line).second)
            continue;
        message += (message.empty() ? "" : "; ") + line;
    }
    return message;
}

}  // namespace quillmere
