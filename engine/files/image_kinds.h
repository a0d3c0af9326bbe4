#pragma once

namespace quillmere {

// Which file names a listing takes for images.
enum class ImageKinds {
    common,     // .png, .jpg, .jpeg and .webp
    with_heif,  // those, and .heic, .heif and .avif as phones save them
};

constexpr ImageKinds image_kinds(bool heif)
{
    return heif ? ImageKinds::with_heif : ImageKinds::common;
}

}  // namespace quillmere
