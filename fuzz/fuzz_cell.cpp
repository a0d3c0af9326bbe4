// One photo's cell from any bytes: the first byte chooses how it is read and
// placed (cell fit, upright, sRGB, HEIF and the cell's shape), the rest is the
// file. make_cell gives a cell of exactly the cell's size, or fails with
// UnreadableImage naming the file; nothing else escapes, and the sanitizers
// watch our readers (Exif, PNG chunks, ICC, the JPEG rows) on the way.
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>
#include <vips/vips8>

#include "engine/decode/decode.h"
#include "engine/grid/photo_cell.h"
#include "engine/library/imaging.h"
#include "engine/plan/grid_spec.h"
#include "fuzz_check.h"

namespace {

// The file each input is written to, one per process, removed when the process ends.
struct PhotoFile {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("fuzz_cell_" + std::to_string(getpid()) + ".img");
    ~PhotoFile()
    {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
};

const std::filesystem::path& photo_path()
{
    static const PhotoFile file;
    return file.path;
}

quillmere::GridSpec spec_for(unsigned char config)
{
    quillmere::JobParams params;
    params.fit = static_cast<quillmere::CellFit>(config & 3);
    params.reading = {(config & 4) != 0, (config & 8) != 0, (config & 16) != 0};
    params.total_w = config & 32 ? 24 : 9;
    params.total_h = config & 64 ? 36 : 130;
    return quillmere::make_grid_spec(params);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    quillmere::init_imaging((*argv)[0]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const quillmere::GridSpec grid_spec = spec_for(data[0]);
    {
        std::ofstream file(photo_path(), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    try {
        const vips::VImage cell = quillmere::make_cell(photo_path(), grid_spec);
        FUZZ_REQUIRE(cell.width() == grid_spec.cells.cell_w && cell.height() == grid_spec.cells.cell_h);
        FUZZ_REQUIRE(cell.bands() == 3 && cell.format() == VIPS_FORMAT_UCHAR);
    } catch (const quillmere::UnreadableImage& error) {
        FUZZ_REQUIRE(error.path() == photo_path());
    }
    vips_error_clear();
    return 0;
}
