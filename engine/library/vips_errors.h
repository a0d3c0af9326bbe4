#pragma once

#include <string>
#include <string_view>

#include <vips/vips8>

namespace quillmere {

// The library's description of a failure on one line (its lines joined with
// "; ", each line once), and with the library's shared error buffer cleared
// so that the next failure does not repeat this one.
std::string take_vips_message(const vips::VError& error);

// Runs `work`, turning a library failure into std::runtime_error with
// `context` in front of the library's words.
template <class Work>
auto with_vips_context(std::string_view context, Work&& work)
{
    try {
        return work();
    } catch (const vips::VError& error) {
        throw std::runtime_error(std::string(context) + ": " + take_vips_message(error));
    }
}

}  // namespace quillmere
