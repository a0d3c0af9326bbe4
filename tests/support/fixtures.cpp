/*
 * Makes the inputs that tests work on and reads results back: temporary folders, images written
 * through libvips, HEIF files encoded by an outside command, raw bytes, pixels and file lists. The
 * image writers hand their picture to write_image, which picks the format from the extension and
 * makes the parent folder; the HEIF writer uses it for an intermediate PNG. declare_heif_size then
 * patches a finished file by way of read_bytes and write_bytes.
 */
#include "tests/support/fixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace quillmere::testing {

TempDir::TempDir()
{
    std::random_device device;
    path_ = std::filesystem::temp_directory_path() / ("quillmere-test-" + std::to_string(device()) + std::to_string(device()));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir()
{
    // A destructor must not throw, so the filesystem calls here report into an error code that is
    // ignored.
    std::error_code ignored;
    // Restore permissions a test may have taken away, so removal works.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // Runs before the iterator moves on into the folder, so a locked folder is opened up in
        // time to be listed. Links are left out because is_directory follows them, and the
        // permissions of a target outside would be changed.
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
}

bool running_as_root()
{
#ifdef _WIN32
    return false;
#else
    return geteuid() == 0;
#endif
}

const char* why_permissions_stop_nothing()
{
#ifdef _WIN32
    return "on Windows permission bits set only the read-only attribute; ACLs keep access, and Wine enforces none";
#else
    return running_as_root() ? "running as root, which permission bits do not stop; needs an unprivileged user"
                             : nullptr;
#endif
}

void write_image(const std::filesystem::path& path, const vips::VImage& image)
{
    std::filesystem::create_directories(path.parent_path());
    std::string extension = path.extension().string();
    // Lower case lets .PNG match too. The cast is needed because tolower is undefined for a
    // negative char.
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string file = path.string();
    if (extension == ".png")
        image.pngsave(file.c_str());
    else if (extension == ".webp")
        image.webpsave(file.c_str(), vips::VImage::option()->set("lossless", true));
    else
        image.jpegsave(file.c_str(), vips::VImage::option()->set("Q", 100));
}

void write_solid_image(const std::filesystem::path& path, int width, int height, Rgb color)
{
    write_image(path, vips::VImage::black(width, height, vips::VImage::option()->set("bands", 3))
                          .new_from_image({double(color[0]), double(color[1]), double(color[2])})
                          .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB)));
}

const char* why_heif_cannot_be_written()
{
#ifdef _WIN32
    return "HEIC and AVIF test photos are encoded with Debian's heif-enc, which has no Windows counterpart here";
#else
    return nullptr;
#endif
}

void write_heif_image(const std::filesystem::path& path, const vips::VImage& image)
{
    // The PNG sits beside the target, so photo.heic goes through photo.heic.source.png; writing it
    // also makes the folder the encoder needs.
    const std::filesystem::path source = path.parent_path() / (path.filename().string() + ".source.png");
    write_image(source, image);
    const std::string command = "heif-enc -q 90 " + std::string(path.extension() == ".avif" ? "-A " : "") + "'" +
                                source.string() + "' -o '" + path.string() + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    // Removed before the status is looked at, so that a failed encoding leaves no PNG behind
    // either.
    std::filesystem::remove(source);
    if (status != 0)
        throw std::runtime_error("cannot encode " + path.string() + ": " + command);
}

void write_heif_image(const std::filesystem::path& path, int width, int height, Rgb color)
{
    write_heif_image(path, vips::VImage::black(width, height, vips::VImage::option()->set("bands", 3))
                               .new_from_image({double(color[0]), double(color[1]), double(color[2])})
                               .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB)));
}

void declare_heif_size(const std::filesystem::path& path, int width, int height)
{
    std::string bytes = read_bytes(path);
    // The boxes that describe the images come before the coded data.
    const std::size_t data = std::min(bytes.find("mdat"), bytes.size());
    int declared = 0;
    // Stopping at mdat keeps coded bytes that happen to spell ispe untouched. When no box is left,
    // find returns npos, which is above data and ends the loop.
    for (std::size_t at = bytes.find("ispe"); at < data; at = bytes.find("ispe", at + 4), ++declared) {
        // The box's type, its version and flags, then width and height.
        for (int i = 0; i < 4; ++i) {
            // Big-endian, highest byte first: 4000 is 0x0FA0 and is stored as 00 00 0F A0. Bytes
            // are overwritten in place, so box sizes and offsets stay right.
            bytes[at + 8 + static_cast<std::size_t>(i)] = static_cast<char>(width >> (24 - 8 * i) & 0xFF);
            bytes[at + 12 + static_cast<std::size_t>(i)] = static_cast<char>(height >> (24 - 8 * i) & 0xFF);
        }
    }
    if (declared == 0)
        throw std::runtime_error(path.string() + " declares no image size");
    write_bytes(path, bytes);
}

void write_rgba_png(const std::filesystem::path& path, int width, int height, Rgb color, int alpha)
{
    // The fourth band is the alpha. The name has to end in .png, as write_image goes by the
    // extension.
    write_image(path, vips::VImage::black(width, height, vips::VImage::option()->set("bands", 4))
                          .new_from_image({double(color[0]), double(color[1]), double(color[2]), double(alpha)})
                          .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB)));
}

vips::VImage photo_like(int width, int height, int seed)
{
    // Noise smoothed at several scales gives the falling spectrum of real
    // photos; a threshold of the coarsest layer adds hard edges. Coarse layers
    // are made small and enlarged, which is far cheaper than wide blurs.
    const auto layer = [&](int factor, int offset) {
        // A width of 640 at factor 16 gives 40 noise pixels, later enlarged 16 times. The minimum
        // of 2 keeps small images from asking for an empty layer.
        vips::VImage noise = vips::VImage::gaussnoise(std::max(2, width / factor), std::max(2, height / factor),
                                                      vips::VImage::option()->set("seed", seed + offset));
        noise = noise.gaussblur(1.0);
        noise = noise.resize(static_cast<double>(width) / noise.width(),
                             vips::VImage::option()->set("vscale", static_cast<double>(height) / noise.height()));
        noise = noise.crop(0, 0, width, height);
        // Brings each layer to mean 0 and deviation 1, so the weights below are in gray levels;
        // the lower bound avoids dividing by zero on a flat layer.
        return (noise - noise.avg()) / std::max(1e-6, noise.deviate());
    };
    const vips::VImage coarse = layer(16, 0);
    const vips::VImage fine = layer(1, 7);
    const vips::VImage edges = (coarse > 0).ifthenelse(40, -40);
    std::vector<vips::VImage> bands;
    // Only the middle layer has a seed per band (offsets 20 to 22), which gives color variation;
    // the other layers are the same in all three bands.
    for (int band = 0; band < 3; ++band)
        bands.push_back(128 + coarse * 30 + layer(8, 20 + band) * 20 + fine * 8 + edges);
    // The cast clips sums outside 0 to 255. copy_memory computes the pixels once, so later reads
    // do not run the whole pipeline again.
    return vips::VImage::bandjoin(bands)
        .cast(VIPS_FORMAT_UCHAR)
        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
        .copy_memory();
}

GridSpec grid_spec(int per, int width, int height, int gap, const std::string& bg, CellFit fit, ReadingOptions reading)
{
    JobParams params;
    params.images_per_grid = per;
    params.total_w = width;
    params.total_h = height;
    params.gap = gap;
    params.bg_color = bg;
    params.fit = fit;
    params.reading = reading;
    return make_grid_spec(params);
}

void write_images(const std::filesystem::path& folder, int count, int size)
{
    // Red steps by 37 and wraps, so image 7 gets 259 % 256 = 3; the first 256 images are all given
    // different colors.
    for (int i = 0; i < count; ++i)
        write_solid_image(folder / (std::to_string(i) + ".jpg"), size, size,
                          {static_cast<std::uint8_t>(i * 37 % 256), 90, 160});
}

void write_shoot_tree(const std::filesystem::path& shoot)
{
    write_images(shoot, 5);
    write_images(shoot / "cats", 9);
    write_images(shoot / "dogs", 3);
    write_images(shoot / "trip", 1);
    write_images(shoot / "trip" / "cats", 6);
}

void write_bytes(const std::filesystem::path& path, std::string_view bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_bytes(const std::filesystem::path& path)
{
    std::ostringstream content;
    // A file that cannot be opened yields an empty string rather than an exception.
    content << std::ifstream(path, std::ios::binary).rdbuf();
    return content.str();
}

std::vector<double> pixel_at(const vips::VImage& image, int x, int y)
{
    return const_cast<vips::VImage&>(image).getpoint(x, y);
}

std::vector<double> pixel_at(const std::filesystem::path& path, int x, int y)
{
    return pixel_at(vips::VImage::new_from_file(path.string().c_str()), x, y);
}

double psnr(const vips::VImage& a, const vips::VImage& b)
{
    const vips::VImage difference = a.cast(VIPS_FORMAT_FLOAT) - b.cast(VIPS_FORMAT_FLOAT);
    const double mse = (difference * difference).avg();
    // Identical images would divide by zero, so 99 stands for a perfect match. A mean squared
    // error of 1 gives about 48.1 dB; 255 is the peak of 8-bit samples.
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

std::vector<JobMessage> drain(JobQueue& queue)
{
    std::vector<JobMessage> messages;
    while (auto message = queue.try_take())
        messages.push_back(std::move(*message));
    return messages;
}

std::vector<std::string> files_below(const std::filesystem::path& root)
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_regular_file())
            files.push_back(std::filesystem::relative(entry.path(), root).generic_string());
    }
    // Directory order is unspecified, so sorting makes the lists comparable; generic_string above
    // gives forward slashes on Windows too.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace quillmere::testing
