#pragma once

#include <condition_variable>
#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <vips/vips8>

#include "engine/job/pixel_types.h"
#include "engine/job/reading_options.h"
#include "engine/resample/pixel_extent.h"

namespace quillmere {

class PixelBuffer;
class SrgbRows;

// Where libjpeg's failure callbacks leave their words and jump back to.
struct JpegErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf escape;
    char message[JMSG_LENGTH_MAX];
};

// A JPEG file decoded to 8-bit RGB by libjpeg-turbo's scaled inverse DCT, at
// the scale M/8 that jpeg_scale_eighths() gives for its way to a target
// size, on a spare thread (spare_threads.h): the rows it has decoded can be used while it
// works on the next ones, so resampling overlaps decoding.
// The decoded pixels are held whole, in one buffer.
class JpegStream {
public:
    // Opens the file and reads its header, with the Exif block when
    // `reading.upright` and the ICC profile when `reading.srgb` (only then):
    // rows are converted from that profile to sRGB as they are decoded.
    // Returns nothing for color spaces it cannot turn into RGB (CMYK, YCCK),
    // and for a grey image whose profile is to be applied, which the caller
    // decodes another way. Throws std::runtime_error with the decoder's words
    // for a file it cannot read, or one above the pixel limit, before any
    // pixel is decoded.
    static std::unique_ptr<JpegStream> open(const std::filesystem::path& path, const ReadingOptions& reading);

    // Stops the decoding if it still runs and waits for it.
    ~JpegStream();
    JpegStream(const JpegStream&) = delete;
    JpegStream& operator=(const JpegStream&) = delete;

    // The size as stored, and the Exif orientation (1 when not read or not there).
    PixelSize stored_size() const { return stored_; }
    int orientation() const { return orientation_; }

    // Starts decoding, at a reduced scale when the image is on its way to
    // `target` (in its stored orientation), of which only `window` is
    // wanted; call once. Only the part of the image that resampling to that
    // window reads is decoded to pixels (whole blocks of it), though the whole
    // file is still read. Throws as open() does.
    void start(PixelSize target, PixelRect window);

    // How much of the decoded image (after start()) the picture covers: each
    // side times M/8, whose last pixel covers only part of a block when the
    // side is not a multiple of 8/M.
    PixelExtent covered() const;

    // The decoded image, 3 bands, sRGB, at the decoded scale. A request for
    // rows not yet decoded waits for them; one that decoding failed to reach,
    // or outside the part decoded, fails. Valid while this object lives.
    vips::VImage image();

    // Waits until the whole file has been read. Throws std::runtime_error
    // with the decoder's words when it failed: truncated data, a damaged
    // stream. Harmless warnings (stray bytes between markers) do not count.
    void finish();

private:
    JpegStream() = default;
    void decode_rows();
    bool wait_for_rows(std::unique_lock<std::mutex>& lock, int bottom);  // lock held on mutex_
    static int generate(VipsRegion* out, void*, void* stream, void*, gboolean*);

    std::FILE* file_ = nullptr;
    jpeg_decompress_struct info_{};
    JpegErrorManager errors_{};
    bool created_ = false;
    PixelSize stored_;
    int orientation_ = 1;
    std::shared_ptr<const SrgbRows> to_srgb_;  // the embedded profile's conversion, when asked for and usable
    int width_ = 0;   // of the image at the decoded scale
    int height_ = 0;
    PixelRect decoded_;  // the part of it decoded to pixels, held in pixels_
    std::unique_ptr<PixelBuffer> pixels_;
    std::vector<unsigned char> last_row_;  // where the last row goes when not wanted
    std::future<void> decoder_;  // ready once decode_rows() has returned

    std::mutex mutex_;
    std::condition_variable progress_;
    int rows_ready_ = 0;    // guarded by mutex_
    // guarded by mutex_: the fewest rows that a waiting request needs; the
    // decoder wakes the requests only once that many are ready.
    int rows_awaited_ = std::numeric_limits<int>::max();
    bool ended_ = false;    // guarded by mutex_: the decoder returned
    std::string failure_;   // guarded by mutex_: the decoder's words
    bool abandoned_ = false;  // guarded by mutex_: stop at the next rows
};

}  // namespace quillmere
