/*
 * Finds the orientation by walking the first directory of the TIFF structure behind the Exif
 * header. The byte order is settled first, since TiffReader needs it to put numbers together; then
 * the entries are scanned until the tag turns up. Offsets count from the start of the TIFF part.
 */
#include "engine/decode/exif_orientation.h"

#include <cstdint>
#include <cstring>

namespace quillmere {

namespace {

constexpr unsigned char kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};
constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;
constexpr std::size_t kEntrySize = 12;

// Reads the TIFF structure after the Exif header, every read bounds-checked.
class TiffReader {
public:
    TiffReader(const unsigned char* data, std::size_t size, bool big_endian)
        : data_(data), size_(size), big_endian_(big_endian)
    {
    }
    // Subtracting keeps a huge offset from wrapping round, as offset + bytes could.
    bool fits(std::size_t offset, std::size_t bytes) const { return offset <= size_ && bytes <= size_ - offset; }
    // Does not check the range itself: callers do so first.
    std::uint32_t read(std::size_t offset, int bytes) const
    {
        std::uint32_t value = 0;
        for (int i = 0; i < bytes; ++i) {
            // Little-endian bytes are taken from the last: 06 00 is read as 00, then 06, giving 6.
            const int index = big_endian_ ? i : bytes - 1 - i;
            value = value << 8 | data_[offset + static_cast<std::size_t>(index)];
        }
        return value;
    }

private:
    const unsigned char* data_;
    std::size_t size_;
    bool big_endian_;
};

}  // namespace

bool is_exif_block(const unsigned char* data, std::size_t size)
{
    return size >= sizeof kExifHeader && std::memcmp(data, kExifHeader, sizeof kExifHeader) == 0;
}

int exif_orientation(const unsigned char* data, std::size_t size)
{
    // The 8 further bytes are the byte order mark and the directory offset, read below without
    // fits().
    if (!is_exif_block(data, size) || size < sizeof kExifHeader + 8)
        return 1;
    const unsigned char* tiff = data + sizeof kExifHeader;
    const std::size_t tiff_size = size - sizeof kExifHeader;
    bool big_endian;
    if (std::memcmp(tiff, "MM\0*", 4) == 0)
        big_endian = true;
    else if (std::memcmp(tiff, "II*\0", 4) == 0)
        big_endian = false;
    else
        return 1;
    const TiffReader reader(tiff, tiff_size, big_endian);
    const std::size_t directory = reader.read(4, 4);
    if (!reader.fits(directory, 2))
        return 1;
    const std::size_t entries = reader.read(directory, 2);
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t entry = directory + 2 + i * kEntrySize;
        if (!reader.fits(entry, kEntrySize))
            return 1;
        if (reader.read(entry, 2) != kOrientationTag)
            continue;
        if (reader.read(entry + 2, 2) != kShortType || reader.read(entry + 4, 4) != 1)
            return 1;
        // A single short fills the first 2 bytes of the 4-byte value field in either byte order.
        const std::uint32_t value = reader.read(entry + 8, 2);
        return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
    }
    return 1;
}

}  // namespace quillmere
