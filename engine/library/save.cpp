#include "engine/library/save.h"

#include <functional>
#include <stdexcept>

#include "engine/files/atomic_file.h"
#include "engine/files/paths.h"
#include "engine/library/vips_errors.h"

namespace quillmere {

namespace {

// Writes through `encode`, naming `target` in every failure: the library
// names the file it was writing, the temporary one, which the user never sees.
void save_through(const std::filesystem::path& target, const std::function<void(const std::string&)>& encode)
{
    const std::string context = "Cannot save '" + path_text(target) + "'";
    try {
        write_atomically(target, [&](const std::filesystem::path& temporary) {
            const std::string hidden = path_text(temporary);
            try {
                encode(hidden);
            } catch (const vips::VError& error) {
                std::string message = take_vips_message(error);
                for (std::size_t at = message.find(hidden); at != std::string::npos; at = message.find(hidden, at))
                    message.replace(at, hidden.size(), path_text(target));
                throw std::runtime_error(context + ": " + message);
            }
        });
    } catch (const std::filesystem::filesystem_error& error) {
        throw std::runtime_error(context + ": " + error.code().message());
    }
}

}  // namespace

void save_jpeg(const vips::VImage& image, const std::filesystem::path& target)
{
    save_through(target, [&](const std::string& file) {
        // No chroma subsampling: at quality 95 the point is fidelity, and 4:2:0
        // visibly softens the hard coloured edges of gaps and watermarks.
        // Optimised Huffman tables make files smaller at no cost in quality.
        image.jpegsave(file.c_str(), vips::VImage::option()
                                         ->set("Q", 95)
                                         ->set("subsample_mode", VIPS_FOREIGN_SUBSAMPLE_OFF)
                                         ->set("optimize_coding", true)
                                         ->set("strip", true));
    });
}

void save_png(const vips::VImage& image, const std::filesystem::path& target)
{
    save_through(target, [&](const std::string& file) {
        image.pngsave(file.c_str(), vips::VImage::option()->set("strip", true));
    });
}

}  // namespace quillmere
