#include "engine/grid/text_ink.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/library/vips_errors.h"

namespace quillmere {

namespace {

// The widest a character is taken to lay before anything of its line has
// been drawn, in font sizes: more than the widest glyphs of common fonts
// (the three-em dash, Arabic's longest ligatures).
constexpr int kWidestCharacter = 4;

// What scaling the ink of one size to another may be off by: hinting a
// little out of proportion, and each glyph's position rounded to a whole
// pixel at either size (a pixel a character, counted apart).
constexpr double kScaleSlack = 1.05;
constexpr int kEdgeSlack = 8;

// The renderer reads its text as Pango markup: these three would be taken
// for markup.
std::string escaped_markup(std::string_view text)
{
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

bool continues_character(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

int characters_in(std::string_view utf8)
{
    return static_cast<int>(std::count_if(utf8.begin(), utf8.end(), [](char c) { return !continues_character(c); }));
}

int capped(double pixels)
{
    return pixels >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                      : static_cast<int>(std::ceil(pixels));
}

bool drawable(PixelSize size) { return size.width <= kMaxTextSide && size.height <= kMaxTextSide; }

std::string rendered_font(const std::string& font, int font_px) { return font + " " + std::to_string(font_px) + "px"; }

}  // namespace

TextInkGauge::TextInkGauge(std::string_view line, std::string font)
    : line_(line), font_(std::move(font)), characters_(std::max(1, characters_in(line)))
{
}

std::optional<TextInk> TextInkGauge::at(int font_px)
{
    for (;;) {
        if (const auto known = drawn_.find(font_px); known != drawn_.end())
            return TextInk{{known->second.width(), known->second.height()}, known->second};
        if (!basis() && !drawable(bound(1)) && !measure_pieces())
            return std::nullopt;
        PixelSize largest = bound(font_px);
        const int size = drawable(largest) ? font_px : largest_drawable_below(font_px);
        if (size > 0) {
            if (std::optional<vips::VImage> image = drawn(line_, size)) {
                drawn_.emplace(size, std::move(*image));
                continue;
            }
            // The renderer refuses a line with no ink; one it drew at another
            // size has ink, and is larger than the renderer lays after all.
            if (!basis())
                return std::nullopt;
            largest.width = std::max(largest.width, kMaxTextSide + 1);
        }
        // Scaled from the largest size drawn, and larger than the renderer
        // lays on each side that could be.
        const Basis from = *basis();
        const double scale = static_cast<double>(font_px) / from.font_px;
        PixelSize ink{capped(from.ink.width * scale), capped(from.ink.height * scale)};
        if (largest.width > kMaxTextSide)
            ink.width = std::max(ink.width, kMaxTextSide + 1);
        if (largest.height > kMaxTextSide)
            ink.height = std::max(ink.height, kMaxTextSide + 1);
        return TextInk{ink, std::nullopt};
    }
}

PixelSize TextInkGauge::bound(int font_px) const
{
    const std::optional<Basis> from = basis();
    if (!from) {
        const int side = capped(static_cast<double>(font_px) * kWidestCharacter * characters_ + kEdgeSlack);
        return {side, side};
    }
    const double scale = kScaleSlack * font_px / from->font_px;
    return {capped(scale * (from->ink.width + characters_) + characters_ + kEdgeSlack),
            capped(scale * (from->ink.height + 2) + kEdgeSlack)};
}

// 0 when no size between the basis and `font_px` is bound to be drawable.
int TextInkGauge::largest_drawable_below(int font_px) const
{
    const std::optional<Basis> from = basis();
    int low = from ? from->font_px + 1 : 1;
    int high = font_px - 1;
    int found = 0;
    while (low <= high) {
        const int middle = low + (high - low) / 2;
        if (drawable(bound(middle))) {
            found = middle;
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    return found;
}

// The line in pieces short enough to draw at one pixel, their ink side by
// side; false when no piece has ink.
bool TextInkGauge::measure_pieces()
{
    const int piece_characters = (kMaxTextSide - kEdgeSlack) / kWidestCharacter;
    PixelSize sum{0, 0};
    std::size_t start = 0;
    while (start < line_.size()) {
        std::size_t end = start;
        for (int count = 0; end < line_.size() && count < piece_characters; ++count) {
            ++end;
            while (end < line_.size() && continues_character(line_[end]))
                ++end;
        }
        if (const std::optional<vips::VImage> piece = drawn(std::string_view(line_).substr(start, end - start), 1))
            sum = {sum.width + piece->width(), std::max(sum.height, piece->height())};
        start = end;
    }
    if (sum.width == 0)
        return false;
    pieces_ = Basis{1, sum};
    return true;
}

std::optional<vips::VImage> TextInkGauge::drawn(std::string_view line, int font_px) const
{
    const std::string markup = escaped_markup(line);
    const std::string font = rendered_font(font_, font_px);
    try {
        return vips::VImage::text(markup.c_str(), vips::VImage::option()->set("font", font.c_str())->set("dpi", 72));
    } catch (const vips::VError& error) {
        take_vips_message(error);
        return std::nullopt;
    }
}

std::optional<TextInkGauge::Basis> TextInkGauge::basis() const
{
    if (drawn_.empty())
        return pieces_;
    const auto& [font_px, image] = *drawn_.rbegin();
    return Basis{font_px, {image.width(), image.height()}};
}

}  // namespace quillmere
