#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>

#include <vips/vips8>

#include "engine/files/atomic_file.h"
#include "engine/job/output_format.h"

namespace quillmere {

// What saving one grid came to.
struct SavedGrid {
    int quality = 0;         // the quality it was encoded at; that of `encoding` unless a size limit lowered it
    std::size_t bytes = 0;   // the file's size
    bool fits = true;        // false when a size limit could not be kept even at the lowest quality
};

// Encodes `image` as `encoding` says (encode_image()) and puts it at
// `target`, replacing any file there. With a size limit, the quality is the
// highest up to `encoding.quality` whose file fits (fit_in_size()), all
// encodes made in memory. The bytes go to a temporary file beside the
// target, which is renamed over it only once complete: no reader and no
// crash ever sees a half-written file under the final name, and after a
// failure no temporary file stays behind. Throws std::runtime_error naming
// `target`.
SavedGrid save_grid(const vips::VImage& image, const std::filesystem::path& target, const OutputEncoding& encoding);

// save_grid() in two halves: the grid encoded into its temporary file beside
// `target` here (throwing as save_grid() does), put in place by place(),
// which may run on another thread while the next grid is encoded.
class WrittenGrid {
public:
    WrittenGrid(const vips::VImage& image, const std::filesystem::path& target, const OutputEncoding& encoding);

    const SavedGrid& saved() const { return saved_; }

    // Flushes the file and renames it over `target`: once this returns, the
    // grid is saved. Throws std::runtime_error naming `target`.
    void place();

private:
    std::filesystem::path target_;
    SavedGrid saved_;
    std::optional<UnplacedFile> file_;
};

// As save_grid(), as a lossless PNG without metadata.
void save_png(const vips::VImage& image, const std::filesystem::path& target);

}  // namespace quillmere
