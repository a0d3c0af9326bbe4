#include "engine/library/cancel_watch.h"

namespace quillmere {

namespace {

void on_progress(VipsImage* image, VipsProgress*, void* flag)
{
    if (static_cast<const CancelFlag*>(flag)->load())
        vips_image_set_kill(image, TRUE);
}

}  // namespace

void stop_on_cancel(const vips::VImage& image, const CancelFlag* cancel)
{
    if (!cancel)
        return;
    VipsImage* watched = image.get_image();
    vips_image_set_progress(watched, TRUE);
    // The flag is only read, from whichever thread reports the progress.
    g_signal_connect(watched, "eval", G_CALLBACK(on_progress), const_cast<CancelFlag*>(cancel));
}

}  // namespace quillmere
