#include "engine/pixels/lanczos.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <stdexcept>

namespace quillmere {

double lanczos3(double t)
{
    if (t == 0.0)
        return 1.0;
    if (std::abs(t) >= 3.0)
        return 0.0;
    const double pt = std::numbers::pi * t;
    return 3.0 * std::sin(pt) * std::sin(pt / 3.0) / (pt * pt);
}

EnlargeTaps lanczos3_enlarge_taps(int in_size, int out_size)
{
    constexpr int kSupport = 6;
    EnlargeTaps taps;
    taps.count = std::min(kSupport, in_size);
    taps.first.resize(static_cast<std::size_t>(out_size));
    taps.weights.assign(static_cast<std::size_t>(out_size) * static_cast<std::size_t>(taps.count), 0.0f);
    const double scale = static_cast<double>(in_size) / out_size;
    for (int x = 0; x < out_size; ++x) {
        const double centre = (x + 0.5) * scale - 0.5;
        const int lowest = static_cast<int>(std::floor(centre)) - 2;
        const int first = std::clamp(lowest, 0, in_size - taps.count);
        double raw[kSupport] = {};
        double sum = 0.0;
        for (int k = 0; k < taps.count; ++k) {
            const int i = first + k;
            if (i >= lowest && i < lowest + kSupport)
                sum += raw[k] = lanczos3(i - centre);
        }
        float* weights = &taps.weights[static_cast<std::size_t>(x) * static_cast<std::size_t>(taps.count)];
        for (int k = 0; k < taps.count; ++k)
            weights[k] = static_cast<float>(raw[k] / sum);
        taps.first[static_cast<std::size_t>(x)] = first;
    }
    return taps;
}

namespace {

struct EnlargeState {
    vips::VImage input;  // keeps the source alive as long as the result
    Axis axis;
    EnlargeTaps taps;
};

template <class T>
T store(float value)
{
    if constexpr (std::is_same_v<T, float>) {
        return value;
    } else {
        // Rounds half up; anything below -0.5 truncates to 0 or less and is
        // clipped to 0 all the same. No floorf call in the inner loop.
        return static_cast<T>(std::clamp(static_cast<int>(value + 0.5f), 0, 255));
    }
}

// The input rectangle that output rectangle `out` reads.
VipsRect needed_input(const VipsRect& out, const EnlargeState& state)
{
    const auto& taps = state.taps;
    const int a = state.axis == Axis::horizontal ? out.left : out.top;
    const int b = a + (state.axis == Axis::horizontal ? out.width : out.height) - 1;
    const int start = taps.first[static_cast<std::size_t>(a)];
    const int extent = taps.first[static_cast<std::size_t>(b)] + taps.count - start;
    if (state.axis == Axis::horizontal)
        return {start, out.top, extent, out.height};
    return {out.left, start, out.width, extent};
}

// Count is the number of taps when known at compile time (six, nearly
// always), or 0 to read it from `taps`.
template <class T, int Count>
int generate(VipsRegion* out, void* sequence, void*, void* client, gboolean*)
{
    auto* in = static_cast<VipsRegion*>(sequence);
    const auto& state = *static_cast<const EnlargeState*>(client);
    const VipsRect& area = out->valid;
    VipsRect need = needed_input(area, state);
    if (vips_region_prepare(in, &need))
        return -1;

    const int bands = out->im->Bands;
    const auto& taps = state.taps;
    const int count = Count > 0 ? Count : taps.count;
    if (state.axis == Axis::horizontal) {
        for (int y = area.top; y < area.top + area.height; ++y) {
            const T* row = reinterpret_cast<const T*>(VIPS_REGION_ADDR(in, need.left, y));
            T* q = reinterpret_cast<T*>(VIPS_REGION_ADDR(out, area.left, y));
            for (int x = area.left; x < area.left + area.width; ++x) {
                const auto index = static_cast<std::size_t>(x);
                const T* p = row + (taps.first[index] - need.left) * bands;
                const float* w = &taps.weights[index * static_cast<std::size_t>(count)];
                for (int band = 0; band < bands; ++band) {
                    float sum = 0.0f;
                    for (int k = 0; k < count; ++k)
                        sum += w[k] * static_cast<float>(p[k * bands + band]);
                    *q++ = store<T>(sum);
                }
            }
        }
        return 0;
    }

    const int samples = area.width * bands;
    std::vector<float> sums(static_cast<std::size_t>(samples));
    for (int y = area.top; y < area.top + area.height; ++y) {
        const auto index = static_cast<std::size_t>(y);
        const float* w = &taps.weights[index * static_cast<std::size_t>(count)];
        std::fill(sums.begin(), sums.end(), 0.0f);
        for (int k = 0; k < count; ++k) {
            const T* p = reinterpret_cast<const T*>(VIPS_REGION_ADDR(in, area.left, taps.first[index] + k));
            for (int i = 0; i < samples; ++i)
                sums[static_cast<std::size_t>(i)] += w[k] * static_cast<float>(p[i]);
        }
        T* q = reinterpret_cast<T*>(VIPS_REGION_ADDR(out, area.left, y));
        for (int i = 0; i < samples; ++i)
            q[i] = store<T>(sums[static_cast<std::size_t>(i)]);
    }
    return 0;
}

template <class T>
VipsGenerateFn generator_for(int count)
{
    return count == 6 ? generate<T, 6> : generate<T, 0>;
}

void free_state(VipsImage*, gpointer state)
{
    delete static_cast<EnlargeState*>(state);
}

}  // namespace

vips::VImage lanczos3_enlarge(const vips::VImage& image, Axis axis, int out_size)
{
    const int in_size = axis == Axis::horizontal ? image.width() : image.height();
    if (out_size <= in_size)
        throw std::invalid_argument("lanczos3_enlarge: the result must be larger than the source");

    auto state = std::make_unique<EnlargeState>(EnlargeState{image, axis, lanczos3_enlarge_taps(in_size, out_size)});
    VipsGenerateFn generator;
    switch (image.format()) {
    case VIPS_FORMAT_UCHAR: generator = generator_for<unsigned char>(state->taps.count); break;
    case VIPS_FORMAT_FLOAT: generator = generator_for<float>(state->taps.count); break;
    default: throw std::invalid_argument("lanczos3_enlarge: only 8-bit and float images");
    }

    VipsImage* input = image.get_image();
    VipsImage* out = vips_image_new();
    if (vips_image_pipelinev(out, axis == Axis::horizontal ? VIPS_DEMAND_STYLE_THINSTRIP : VIPS_DEMAND_STYLE_FATSTRIP,
                             input, nullptr)) {
        g_object_unref(out);
        throw vips::VError();
    }
    (axis == Axis::horizontal ? out->Xsize : out->Ysize) = out_size;
    g_signal_connect(out, "close", G_CALLBACK(free_state), state.get());
    EnlargeState* client = state.release();  // owned by `out` from here on
    if (vips_image_generate(out, vips_start_one, generator, vips_stop_one, input, client)) {
        g_object_unref(out);
        throw vips::VError();
    }
    return vips::VImage(out);
}

}  // namespace quillmere
