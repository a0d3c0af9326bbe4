#pragma once

#include <memory>

#include <vips/vips8>

namespace quillmere {

// A lazy image of `width` x `height` pixels, with the fields of `input`
// otherwise (its sample format too, unless `format` is given), whose regions
// `generate` makes from regions of `input` (one input region per thread:
// vips_start_one) with `state` as its client. The image owns the state and
// frees it when it closes.
template <class State>
vips::VImage generated_image(const vips::VImage& input, VipsDemandStyle demand, int width, int height,
                             std::unique_ptr<State> state, VipsGenerateFn generate,
                             VipsBandFormat format = VIPS_FORMAT_NOTSET)
{
    VipsImage* in = input.get_image();
    VipsImage* out = vips_image_new();
    if (vips_image_pipelinev(out, demand, in, nullptr)) {
        g_object_unref(out);
        throw vips::VError();
    }
    out->Xsize = width;
    out->Ysize = height;
    if (format != VIPS_FORMAT_NOTSET)
        out->BandFmt = format;
    const auto free_state = +[](VipsImage*, gpointer owned) { delete static_cast<State*>(owned); };
    g_signal_connect(out, "close", G_CALLBACK(free_state), state.get());
    State* client = state.release();  // owned by `out` from here on
    if (vips_image_generate(out, vips_start_one, generate, vips_stop_one, in, client)) {
        g_object_unref(out);
        throw vips::VError();
    }
    return vips::VImage(out);
}

}  // namespace quillmere
