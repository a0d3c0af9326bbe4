#include "engine/grid/upscale.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "engine/job/pixel_limit.h"
#include "engine/library/vips_errors.h"
#include "engine/resample/resize.h"

namespace quillmere {

namespace {

// A number as a person would write it: "2.5", "1500", "1e+300", never 300 digits.
std::string number_text(double number)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", number);
    return text;
}

std::string size_text(double width, double height)
{
    return number_text(width) + " x " + number_text(height) + " pixels";
}

}  // namespace

vips::VImage upscale_grid(const vips::VImage& grid, double factor)
{
    if (factor == 1.0)
        return grid;
    const double width = std::trunc(grid.width() * factor);
    const double height = std::trunc(grid.height() * factor);
    const std::string start = "Upscale factor " + number_text(factor) + " makes the grid ";
    if (!(width >= 1 && height >= 1))
        throw std::invalid_argument(start + size_text(width, height) + ", below one pixel.");
    if (width * height > static_cast<double>(kMaxImagePixels))
        throw std::invalid_argument(start + size_text(width, height) + ", above the limit of " +
                                    std::to_string(kMaxImagePixels) + " pixels.");
    return with_vips_context("Cannot upscale the grid", [&] {
        return resize_exact(grid, static_cast<int>(width), static_cast<int>(height));
    });
}

}  // namespace quillmere
