#include "engine/pixels/resize.h"

#include "engine/pixels/lanczos.h"

namespace quillmere {

vips::VImage resize_exact(vips::VImage image, int width, int height)
{
    const auto lanczos = [] { return vips::VImage::option()->set("kernel", VIPS_KERNEL_LANCZOS3); };
    // Reduce first, so that any enlargement works on the smaller image.
    if (width < image.width())
        image = image.reduceh(static_cast<double>(image.width()) / width, lanczos());
    if (height < image.height())
        image = image.reducev(static_cast<double>(image.height()) / height, lanczos());
    if (width > image.width())
        image = lanczos3_enlarge(image, Axis::horizontal, width);
    if (height > image.height())
        image = lanczos3_enlarge(image, Axis::vertical, height);
    // A reduce factor that is not exact in floating point can round the size
    // one pixel off; the edge pixel is repeated or cut to land exactly.
    if (image.width() != width || image.height() != height)
        image = image.embed(0, 0, width, height, vips::VImage::option()->set("extend", VIPS_EXTEND_COPY));
    return image;
}

}  // namespace quillmere
