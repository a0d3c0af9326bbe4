// parse_canvas_size on any bytes: it never fails, and a size it reads is the
// two sides' whole numbers, or 600 x 1200 as a whole.
#include <string>

#include "engine/options/number_reading.h"
#include "fuzz_check.h"

namespace {

bool same(quillmere::CanvasSize a, quillmere::CanvasSize b) { return a.width == b.width && a.height == b.height; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    const std::string_view text = fuzz_text(data, size);
    quillmere::CanvasSize canvas;
    try {
        canvas = quillmere::parse_canvas_size(text);
    } catch (...) {
        FUZZ_REQUIRE(!"parse_canvas_size threw");
    }

    const auto split = text.find_first_of("xX");
    const bool one_x = split != std::string_view::npos && text.find_first_of("xX", split + 1) == std::string_view::npos;
    const auto width = one_x ? quillmere::read_whole_number(text.substr(0, split)) : std::nullopt;
    const auto height = one_x ? quillmere::read_whole_number(text.substr(split + 1)) : std::nullopt;
    if (width && height)
        FUZZ_REQUIRE(canvas.width == *width && canvas.height == *height);
    else
        FUZZ_REQUIRE(same(canvas, quillmere::initial_canvas_size()));

    // The size written back as text, either case of "x", reads the same.
    const std::string written = std::to_string(canvas.width) + "x" + std::to_string(canvas.height);
    FUZZ_REQUIRE(same(quillmere::parse_canvas_size(written), canvas));
    FUZZ_REQUIRE(same(quillmere::parse_canvas_size(std::to_string(canvas.width) + "X" + std::to_string(canvas.height)), canvas));
    return 0;
}
