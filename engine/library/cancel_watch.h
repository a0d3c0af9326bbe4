#pragma once

#include <vips/vips8>

#include "engine/job/job_queue.h"

namespace quillmere {

// Makes a raised `cancel` stop any evaluation that reads `image`: the image
// library reports its progress on `image` between strips of rows, and the
// first report after the cancel kills the evaluation, which then fails with
// the library's words. Nothing happens without a flag. The flag must outlive
// the evaluations of `image`.
void stop_on_cancel(const vips::VImage& image, const CancelFlag* cancel);

}  // namespace quillmere
