#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <vips/vips8>

#include "engine/job/job_queue.h"
#include "engine/job/pixel_types.h"
#include "engine/plan/grid_spec.h"

namespace quillmere::testing {

// A fresh folder below the system's temporary folder, removed with everything
// in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& relative) const { return path_ / relative; }

private:
    std::filesystem::path path_;
};

// Root is not stopped by permission bits, and on Windows they set no more
// than the read-only attribute (access is kept by ACLs). A case that takes
// permissions away skips with why_permissions_stop_nothing() as its reason
// when there is one. Start such a case's name with "Unlistable", "Unreadable"
// or "ReadOnly": scripts/unprivileged.sh runs those again as an unprivileged
// user.
bool running_as_root();
const char* why_permissions_stop_nothing();

// Writes an image of one color; the format follows the file's extension
// (.jpg/.jpeg at quality 100, .png, .webp lossless). Parent folders are made.
void write_solid_image(const std::filesystem::path& path, int width, int height, Rgb color);

// Why HEIC and AVIF test photos cannot be made here, or null where they can:
// they are encoded by Debian's heif-enc, which the Windows build lacks (its
// libheif decodes only).
const char* why_heif_cannot_be_written();

// Writes a HEIC of one color, or an AVIF when the name ends in ".avif", with
// libheif's own encoder (heif-enc, from Debian's libheif-examples). Throws
// when the encoder is missing or fails.
void write_heif_image(const std::filesystem::path& path, int width, int height, Rgb color);

// The same for any image the PNG writer takes: with alpha, with an ICC
// profile, or 16-bit (encoded at 10 bits).
void write_heif_image(const std::filesystem::path& path, const vips::VImage& image);

// Rewrites the size a HEIF or AVIF file declares for its images (their
// `ispe` boxes) to width x height, leaving the coded pictures as they are.
// Throws when the file declares none.
void declare_heif_size(const std::filesystem::path& path, int width, int height);

// Writes an RGBA PNG of one color and alpha.
void write_rgba_png(const std::filesystem::path& path, int width, int height, Rgb color, int alpha);

// Writes `image` in the format of the file's extension. Parent folders are made.
void write_image(const std::filesystem::path& path, const vips::VImage& image);

// A deterministic photo-like image: smooth regions, edges and fine texture.
vips::VImage photo_like(int width, int height, int seed);

// The grid of a job with these options, as the job works it out.
GridSpec grid_spec(int per, int width, int height, int gap = 0, const std::string& bg = "black",
                   CellFit fit = CellFit::stretch, ReadingOptions reading = {});

// Writes `count` small solid JPEGs named 0.jpg, 1.jpg, ... in `folder`.
void write_images(const std::filesystem::path& folder, int count, int size = 8);

// The worked example of the capacity estimate, below `shoot`: 5 images
// directly in it, cats 9, dogs 3, trip 1 and trip/cats 6 (small JPEGs).
void write_shoot_tree(const std::filesystem::path& shoot);

void write_bytes(const std::filesystem::path& path, std::string_view bytes);
std::string read_bytes(const std::filesystem::path& path);

// The pixel at (x, y) of an image file or image, one value per band.
std::vector<double> pixel_at(const std::filesystem::path& path, int x, int y);
std::vector<double> pixel_at(const vips::VImage& image, int x, int y);

// Peak signal-to-noise ratio of two images of the same size, in dB.
double psnr(const vips::VImage& a, const vips::VImage& b);

// Every message waiting on the queue, in order.
std::vector<JobMessage> drain(JobQueue& queue);

// Every file below `root`, as paths relative to it, sorted.
std::vector<std::string> files_below(const std::filesystem::path& root);

}  // namespace quillmere::testing
