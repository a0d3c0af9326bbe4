#include "engine/pixels/vips_errors.h"

namespace quillmere {

std::string take_vips_message(const vips::VError& error)
{
    std::string message = error.what();
    vips_error_clear();
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    // The library stacks one line per layer; a log line must stay one line.
    for (std::size_t at = message.find('\n'); at != std::string::npos; at = message.find('\n', at))
        message.replace(at, 1, "; ");
    return message;
}

}  // namespace quillmere
