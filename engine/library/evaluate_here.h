#pragma once

#include <vips/vips8>

#include "engine/job/job_queue.h"

namespace quillmere {

// `image` evaluated into memory on the calling thread, `strip_rows` rows at
// a time. The library's own evaluation hands every small strip to one of
// its threads and waits for it; for a cell, already made on a lane of its
// own while another lane works, that hand-over costs more than the work. A
// raised `cancel` stops it between strips. An image held in memory already
// is returned as it is. Throws vips::VError with the library's words, or
// saying that it was cancelled.
vips::VImage evaluated_here(const vips::VImage& image, int strip_rows, const CancelFlag* cancel = nullptr);

// The rows of an image `height` rows tall, made from `source`, to evaluate
// at once so that each strip reads about kSourceBytesPerStrip of the source
// at most: a small source in one go, so that a decoder still at work is
// waited for once; a larger one in strips, which resample the rows decoded
// while the decoder works on the next, keep the buffers along the way small
// and let a cancel stop it part-way.
int strip_rows_for(const vips::VImage& source, int height);

// What a strip may read of its source.
inline constexpr std::size_t kSourceBytesPerStrip = 1 << 20;

}  // namespace quillmere
