#pragma once

#include <condition_variable>
#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <jpeglib.h>
#include <vips/vips8>

namespace quillmere {

class PixelBuffer;

// Where libjpeg's failure callbacks leave their words and jump back to.
struct JpegErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf escape;
    char message[JMSG_LENGTH_MAX];
};

// A JPEG file decoded to 8-bit RGB by libjpeg-turbo's scaled inverse DCT, at
// the scale M/8 that jpeg_scale_eighths() gives for its way to a
// target_width x target_height image, on a thread of its own: the rows it has
// decoded can be used while it works on the next ones, so resampling
// overlaps decoding.
// The decoded pixels are held whole, in one buffer.
class JpegStream {
public:
    // Opens the file and reads its header. Returns nothing for colour spaces
    // it cannot turn into RGB (CMYK, YCCK), which the caller decodes another
    // way. Throws std::runtime_error with the decoder's words for a file it
    // cannot read, or one above the pixel limit, before any pixel is decoded.
    static std::unique_ptr<JpegStream> open(const std::filesystem::path& path, int target_width, int target_height);

    // Stops the decoding if it still runs and waits for it.
    ~JpegStream();
    JpegStream(const JpegStream&) = delete;
    JpegStream& operator=(const JpegStream&) = delete;

    // Starts decoding; call once.
    void start();

    // The decoded image, 3 bands, sRGB. A request for rows not yet decoded
    // waits for them; one that decoding failed to reach fails. Valid while
    // this object lives.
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
    int width_ = 0;
    int height_ = 0;
    std::unique_ptr<PixelBuffer> pixels_;
    std::thread decoder_;

    std::mutex mutex_;
    std::condition_variable progress_;
    int rows_ready_ = 0;    // guarded by mutex_
    bool ended_ = false;    // guarded by mutex_: the decoder returned
    std::string failure_;   // guarded by mutex_: the decoder's words
    bool abandoned_ = false;  // guarded by mutex_: stop at the next rows
};

}  // namespace quillmere
