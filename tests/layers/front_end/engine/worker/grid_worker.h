/*
 * Forward-declares the libvips image class, so no libvips header is needed here.
 */
#pragma once
namespace vips {
class VImage;
}
