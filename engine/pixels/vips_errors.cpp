#include "engine/pixels/vips_errors.h"

namespace quillmere {

std::string take_vips_message(const vips::VError& error)
{
    std::string message = error.what();
    vips_error_clear();
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    return message;
}

}  // namespace quillmere
