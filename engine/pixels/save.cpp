#include "engine/pixels/save.h"

#include <functional>
#include <iomanip>
#include <sstream>
#include <stdexcept>

#include "engine/files/paths.h"
#include "engine/files/shuffle.h"
#include "engine/pixels/vips_errors.h"

namespace quillmere {

namespace {

// A hidden name beside the target that ends in ".part": even a file left by
// a killed process can never be taken for an image by a later job.
std::filesystem::path temporary_beside(const std::filesystem::path& target)
{
    std::ostringstream name;
    name << '.' << path_text(target.filename()) << '.' << std::hex << std::setw(16) << std::setfill('0')
         << thread_random_engine()() << ".part";
    return target.parent_path() / path_from_text(name.str());
}

void write_atomically(const std::filesystem::path& target, const std::function<void(const std::string&)>& write)
{
    const std::string context = "Cannot save '" + path_text(target) + "'";
    const std::filesystem::path temporary = temporary_beside(target);
    try {
        try {
            write(path_text(temporary));
        } catch (const vips::VError& error) {
            // The library names the file it was writing: the temporary one,
            // which the user never sees. Name the target instead.
            std::string message = take_vips_message(error);
            const std::string hidden = path_text(temporary);
            for (std::size_t at = message.find(hidden); at != std::string::npos; at = message.find(hidden, at))
                message.replace(at, hidden.size(), path_text(target));
            throw std::runtime_error(context + ": " + message);
        }
        std::filesystem::rename(temporary, target);
    } catch (const std::filesystem::filesystem_error& error) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw std::runtime_error(context + ": " + error.code().message());
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw;
    }
}

}  // namespace

void save_jpeg(const vips::VImage& image, const std::filesystem::path& target)
{
    write_atomically(target, [&](const std::string& file) {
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
    write_atomically(target, [&](const std::string& file) {
        image.pngsave(file.c_str(), vips::VImage::option()->set("strip", true));
    });
}

}  // namespace quillmere
