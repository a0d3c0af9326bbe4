#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <vips/vips8>

#include "engine/plan/mark_geometry.h"

namespace quillmere {

// The most pixels the text renderer lays on either side of one image.
inline constexpr int kMaxTextSide = 32767;

// The ink of one line of text at one font size.
struct TextInk {
    PixelSize size;                     // the ink's box, pixels
    std::optional<vips::VImage> image;  // the renderer's image of the ink (one band, 8 bits, `size`
                                        // large); nullopt where it could pass kMaxTextSide on a side,
                                        // which `size` then does too, scaled from a smaller font
};

// One line of text in one font, measured with the image library's own text
// renderer (Pango, 72 dpi) at the font sizes asked: what it measures is the
// image it draws, so that image is kept for drawing, and each size is drawn
// once. The renderer is never asked for an image larger than kMaxTextSide on
// a side: before a size is drawn, its ink is bounded from the largest size
// drawn so far (before any, from its number of characters, each taken to be
// at most four font sizes wide), and a size that could be larger is drawn
// smaller first, as large as the bound allows, or, when that tells no more,
// estimated from the largest drawn. A line too long to be bounded even at
// one pixel is first measured piece by piece at one pixel.
class TextInkGauge {
public:
    // `line` is printable (printable_line()): it is taken literally, never as markup.
    TextInkGauge(std::string_view line, std::string font);

    // The ink at `font_px` pixels; nullopt for a line with no ink (empty,
    // spaces, zero-width characters), which the renderer refuses to draw.
    std::optional<TextInk> at(int font_px);

private:
    PixelSize bound(int font_px) const;  // the most the ink may take at `font_px`
    int largest_drawable_below(int font_px) const;
    bool measure_pieces();
    std::optional<vips::VImage> drawn(std::string_view line, int font_px) const;

    struct Basis {
        int font_px;
        PixelSize ink;
    };
    std::optional<Basis> basis() const;  // the largest size drawn, else the pieces' estimate

    std::string line_;
    std::string font_;
    int characters_;
    std::map<int, vips::VImage> drawn_;  // every size drawn, by font size
    std::optional<Basis> pieces_;        // the line's ink at one pixel, estimated piece by piece
};

}  // namespace quillmere
