/*
 * Encodes a grid in memory, writes it to a temporary file and then renames that over the target.
 * WrittenGrid does the first two steps in its constructor and the last in place(), so place() can
 * be called only on a grid that was fully written; save_grid() runs both in turn, and save_png()
 * goes through it. Library and file system failures both leave as std::runtime_error naming the
 * target.
 */
#include "engine/library/save.h"

#include <stdexcept>
#include <string>

#include "engine/files/atomic_file.h"
#include "engine/files/paths.h"
#include "engine/library/encode.h"
#include "engine/library/quality_search.h"
#include "engine/library/vips_errors.h"

namespace quillmere {

namespace {

FittedEncoding encoded(const vips::VImage& image, const OutputEncoding& encoding)
{
    const auto at = [&](int quality) {
        return encode_image(image, encoding.format, quality, encoding.srgb_profile);
    };
    // Without a limit, or for a lossless format, where lowering the quality is not tried, one
    // encode is the answer and counts as fitting.
    if (encoding.max_kb <= 0 || !is_lossy(encoding.format))
        return {at(encoding.quality), encoding.quality, true};
    return fit_in_size(encoding.quality, static_cast<std::size_t>(encoding.max_kb) * kBytesPerKb, at);
}

std::string cannot_save(const std::filesystem::path& target)
{
    return "Cannot save '" + path_text(target) + "'";
}

}  // namespace

WrittenGrid::WrittenGrid(const vips::VImage& image, const std::filesystem::path& target,
                         const OutputEncoding& encoding)
    : target_(target)
{
    const std::string context = cannot_save(target);
    try {
        // The temporary file comes first, made empty: an unwritable folder
        // fails before any encoding work, and the grid's place is held while
        // it is encoded.
        file_.emplace(target, [&](const std::filesystem::path& temporary) {
            write_whole_file(temporary, {});
            const FittedEncoding file = with_vips_context(context, [&] { return encoded(image, encoding); });
            write_whole_file(temporary, file.bytes);
            saved_ = {file.quality, file.bytes.size(), file.fits};
        });
    } catch (const std::filesystem::filesystem_error& error) {
        // Only file system errors need the context here: with_vips_context() has already put it
        // before the library's words.
        throw std::runtime_error(context + ": " + error.code().message());
    }
}

void WrittenGrid::place()
{
    try {
        file_->place();
    } catch (const std::filesystem::filesystem_error& error) {
        throw std::runtime_error(cannot_save(target_) + ": " + error.code().message());
    }
}

SavedGrid save_grid(const vips::VImage& image, const std::filesystem::path& target, const OutputEncoding& encoding)
{
    WrittenGrid grid(image, target, encoding);
    grid.place();
    return grid.saved();
}

void save_png(const vips::VImage& image, const std::filesystem::path& target)
{
    save_grid(image, target, {.format = OutputFormat::png});
}

}  // namespace quillmere
