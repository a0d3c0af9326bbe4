#include "engine/decode/jpeg_decode.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <jerror.h>

#include "engine/color/srgb_rows.h"
#include "engine/decode/decode_scale.h"
#include "engine/decode/exif_orientation.h"
#include "engine/decode/pixel_buffer.h"
#include "engine/job/pixel_limit.h"
#include "engine/resample/lanczos.h"
#include "engine/threads/spare_threads.h"

namespace quillmere {

namespace {

// libjpeg reports failures through callbacks that must not return: they
// jump back to the function that called into the library, which reports.
[[noreturn]] void on_error(j_common_ptr info)
{
    auto* errors = reinterpret_cast<JpegErrorManager*>(info->err);
    info->err->format_message(info, errors->message);
    std::longjmp(errors->escape, 1);
}

void on_message(j_common_ptr info, int level)
{
    // Level -1 is a warning. A file cut short is a failure, as in the
    // library's own loader; other warnings are left alone.
    if (level == -1 && info->err->msg_code == JWRN_JPEG_EOF)
        on_error(info);
}

std::FILE* open_file(const std::filesystem::path& path)
{
#ifdef _WIN32
    return _wfopen(path.c_str(), L"rb");
#else
    return std::fopen(path.c_str(), "rb");
#endif
}

// Rows handed over per call into the decoder: few enough that the first
// strips are ready early, enough to keep the locking cheap.
constexpr int kRowsPerStep = 16;

constexpr int kExifMarker = JPEG_APP0 + 1;
constexpr int kIccMarker = JPEG_APP0 + 2;

}  // namespace

std::unique_ptr<JpegStream> JpegStream::open(const std::filesystem::path& path, const ReadingOptions& reading)
{
    std::unique_ptr<JpegStream> stream(new JpegStream);
    stream->file_ = open_file(path);
    if (!stream->file_)
        throw std::runtime_error("cannot open the file");

    auto& info = stream->info_;
    auto& errors = stream->errors_;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = on_error;
    errors.base.emit_message = on_message;
    if (setjmp(errors.escape))
        throw std::runtime_error(errors.message);  // the destructor cleans up
    jpeg_create_decompress(&info);
    stream->created_ = true;
    jpeg_stdio_src(&info, stream->file_);
    // Markers are kept only when wanted: the default reading stays as fast.
    if (reading.upright)
        jpeg_save_markers(&info, kExifMarker, 0xFFFF);
    if (reading.srgb)
        jpeg_save_markers(&info, kIccMarker, 0xFFFF);
    jpeg_read_header(&info, TRUE);
    if (auto excess = pixel_limit_excess(info.image_width, info.image_height))
        throw std::runtime_error(*excess);
    stream->stored_ = {static_cast<int>(info.image_width), static_cast<int>(info.image_height)};
    for (auto* marker = info.marker_list; marker; marker = marker->next) {
        if (marker->marker == kExifMarker && is_exif_block(marker->data, marker->data_length)) {
            stream->orientation_ = exif_orientation(marker->data, marker->data_length);
            break;
        }
    }
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK)
        return nullptr;
    std::vector<unsigned char> icc_profile;
    JOCTET* profile = nullptr;
    unsigned profile_size = 0;
    if (reading.srgb && jpeg_read_icc_profile(&info, &profile, &profile_size)) {
        icc_profile.assign(profile, profile + profile_size);
        std::free(profile);
    }
    // Decoded to RGB, a grey image would no longer match its grey profile.
    if (info.jpeg_color_space == JCS_GRAYSCALE && !icc_profile.empty())
        return nullptr;
    stream->to_srgb_ = SrgbRows::from_profile(icc_profile);
    return stream;
}

JpegStream::~JpegStream()
{
    {
        // Taken even when the decoder has ended: it orders every copy made
        // by the library's threads before the buffer is handed on.
        const std::lock_guard lock(mutex_);
        abandoned_ = true;
    }
    if (decoder_.valid())
        decoder_.wait();
    if (created_)
        jpeg_destroy_decompress(&info_);
    if (file_)
        std::fclose(file_);
}

namespace {

// The inputs of a side of `decoded` samples, covering `covered` of them,
// that resampling it to `scaled` and keeping [first, first + count) reads.
InputSpan needed_span(int decoded, double covered, int scaled, int first, int count)
{
    if (decoded == scaled && covered == decoded)
        return {first, first + count};
    return lanczos3_span(decoded, scaled, first, count, covered);
}

}  // namespace

void JpegStream::start(PixelSize target, PixelRect window)
{
    if (setjmp(errors_.escape))
        throw std::runtime_error(errors_.message);
    info_.out_color_space = JCS_RGB;
    info_.scale_num = static_cast<unsigned>(
        jpeg_scale_eighths(stored_.width, stored_.height, target.width, target.height));
    info_.scale_denom = 8;
    jpeg_start_decompress(&info_);
    width_ = static_cast<int>(info_.output_width);
    height_ = static_cast<int>(info_.output_height);
    const PixelExtent extent = covered();
    const InputSpan columns = needed_span(width_, extent.width, target.width, window.x, window.width);
    const InputSpan rows = needed_span(height_, extent.height, target.height, window.y, window.height);
    if (columns.end - columns.first < width_) {
        // The decoder widens the cut to whole blocks and says where it lies.
        auto left = static_cast<JDIMENSION>(columns.first);
        auto width = static_cast<JDIMENSION>(columns.end - columns.first);
        jpeg_crop_scanline(&info_, &left, &width);
        decoded_.x = static_cast<int>(left);
        decoded_.width = static_cast<int>(width);
    } else {
        decoded_.width = width_;
    }
    decoded_.y = rows.first;
    decoded_.height = rows.end - rows.first;
    if (decoded_.y + decoded_.height < height_)
        last_row_.resize(static_cast<std::size_t>(decoded_.width) * 3);
    pixels_ = std::make_unique<PixelBuffer>(static_cast<std::size_t>(decoded_.width) * 3 *
                                            static_cast<std::size_t>(decoded_.height));
    const auto decoding = std::make_shared<std::packaged_task<void()>>([this] { decode_rows(); });
    decoder_ = decoding->get_future();
    run_on_spare_thread([decoding] { (*decoding)(); });
}

void JpegStream::decode_rows()
{
    // Nothing with a destructor lives across the calls into the decoder, so
    // a jump back here leaves nothing behind.
    if (setjmp(errors_.escape)) {
        const std::lock_guard lock(mutex_);
        failure_ = errors_.message;
        ended_ = true;
        progress_.notify_all();
        return;
    }
    const auto row_bytes = static_cast<std::size_t>(decoded_.width) * 3;
    const int end = decoded_.y + decoded_.height;
    // Rows outside the part wanted are skipped, but the data is still read
    // to the end: a file cut short fails whatever part of it a cell shows.
    if (decoded_.y > 0)
        jpeg_skip_scanlines(&info_, static_cast<JDIMENSION>(decoded_.y));
    while (static_cast<int>(info_.output_scanline) < end) {
        {
            const std::lock_guard lock(mutex_);
            if (abandoned_)
                break;
        }
        JSAMPROW rows[kRowsPerStep];
        const int first = static_cast<int>(info_.output_scanline);
        const int count = std::min(kRowsPerStep, end - first);
        for (int i = 0; i < count; ++i)
            rows[i] = pixels_->data() + row_bytes * static_cast<std::size_t>(first - decoded_.y + i);
        // The decoder may hand back fewer rows than asked for.
        const auto decoded = static_cast<int>(jpeg_read_scanlines(&info_, rows, static_cast<JDIMENSION>(count)));
        if (to_srgb_)
            to_srgb_->convert(rows[0], decoded_.width * decoded);
        const std::lock_guard lock(mutex_);
        rows_ready_ = static_cast<int>(info_.output_scanline);
        // The decoder hands back a row or two per call: waking the requests
        // for each would cost more switching than the copying they do.
        if (rows_ready_ >= rows_awaited_) {
            rows_awaited_ = std::numeric_limits<int>::max();
            progress_.notify_all();
        }
    }
    if (static_cast<int>(info_.output_scanline) == end && end < height_) {
        // Skipping past the last row would end without reading the rest of
        // the data; the last row is read instead.
        const JDIMENSION left = info_.output_height - info_.output_scanline;
        if (left > 1)
            jpeg_skip_scanlines(&info_, left - 1);
        JSAMPROW last = last_row_.data();
        jpeg_read_scanlines(&info_, &last, 1);
    }
    if (info_.output_scanline == info_.output_height)
        jpeg_finish_decompress(&info_);
    const std::lock_guard lock(mutex_);
    ended_ = true;
    progress_.notify_all();
}

PixelExtent JpegStream::covered() const
{
    const double scale = static_cast<double>(info_.scale_num) / info_.scale_denom;
    return {stored_.width * scale, stored_.height * scale};
}

bool JpegStream::wait_for_rows(std::unique_lock<std::mutex>& lock, int bottom)
{
    progress_.wait(lock, [&] {
        if (rows_ready_ >= bottom || ended_)
            return true;
        rows_awaited_ = std::min(rows_awaited_, bottom);
        return false;
    });
    return rows_ready_ >= bottom;
}

void JpegStream::finish()
{
    std::unique_lock lock(mutex_);
    progress_.wait(lock, [&] { return ended_; });
    if (!failure_.empty())
        throw std::runtime_error(failure_);
}

int JpegStream::generate(VipsRegion* out, void*, void* client, void*, gboolean*)
{
    auto* stream = static_cast<JpegStream*>(client);
    const VipsRect& area = out->valid;
    // The rows are copied under the lock: the decoder publishes rows through
    // it, and the stream is torn down only after taking it, so every copy is
    // ordered before the buffer goes back for the next source.
    std::unique_lock lock(stream->mutex_);
    const PixelRect& part = stream->decoded_;
    if (area.left < part.x || area.left + area.width > part.x + part.width || area.top < part.y ||
        area.top + area.height > part.y + part.height) {
        vips_error("jpeg", "%s", "a part of the image that was not decoded was asked for");
        return -1;
    }
    if (!stream->wait_for_rows(lock, area.top + area.height)) {
        vips_error("jpeg", "%s", "the file could not be decoded to the end");
        return -1;
    }
    const auto row_bytes = static_cast<std::size_t>(part.width) * 3;
    for (int y = area.top; y < area.top + area.height; ++y)
        std::memcpy(VIPS_REGION_ADDR(out, area.left, y),
                    stream->pixels_->data() + row_bytes * static_cast<std::size_t>(y - part.y) +
                        static_cast<std::size_t>(area.left - part.x) * 3,
                    static_cast<std::size_t>(area.width) * 3);
    return 0;
}

vips::VImage JpegStream::image()
{
    VipsImage* out = vips_image_new();
    vips_image_init_fields(out, width_, height_, 3, VIPS_FORMAT_UCHAR, VIPS_CODING_NONE, VIPS_INTERPRETATION_sRGB,
                           1.0, 1.0);
    if (vips_image_pipelinev(out, VIPS_DEMAND_STYLE_THINSTRIP, nullptr) ||
        vips_image_generate(out, nullptr, generate, nullptr, this, nullptr)) {
        g_object_unref(out);
        throw vips::VError();
    }
    return vips::VImage(out);
}

}  // namespace quillmere
