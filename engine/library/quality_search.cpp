#include "engine/library/quality_search.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace quillmere {

namespace {

// How fast a file shrinks as its quality falls, when only one size is known
// to go by: about half per 20 steps for JPEG, WebP and AVIF alike.
constexpr double kLogSizePerStep = 0.035;

struct Try {
    int quality;
    double log_size;
};

// The quality at which the sizes of `tries` say the file reaches `log_limit`:
// on the line through the tries that bracket the answer most closely (or the
// last two), rounded down, since the answer must fit.
int aimed_quality(const std::vector<Try>& tries, std::optional<Try> fitting, std::optional<Try> too_large,
                  double log_limit)
{
    Try a = tries.back();
    std::optional<Try> b;
    if (fitting && too_large) {
        a = *fitting;
        b = *too_large;
    } else if (tries.size() >= 2) {
        b = tries[tries.size() - 2];
    }
    double per_step = kLogSizePerStep;
    if (b && b->quality != a.quality && b->log_size != a.log_size)
        per_step = (b->log_size - a.log_size) / (b->quality - a.quality);
    if (per_step <= 0)
        per_step = kLogSizePerStep;
    return static_cast<int>(std::floor(a.quality + (log_limit - a.log_size) / per_step));
}

}  // namespace

FittedEncoding fit_in_size(int highest, std::size_t limit, const std::function<std::string(int quality)>& encode)
{
    const int lowest = std::min(kLowestFittingQuality, highest);
    // The answer lies in [fits_at, too_large_at - 1]; fits_at below `lowest`
    // means that nothing is known to fit.
    int fits_at = lowest - 1;
    int too_large_at = highest + 1;
    std::optional<Try> fitting, too_large;
    std::vector<Try> tries;
    FittedEncoding best;
    FittedEncoding at_lowest;
    const double log_limit = std::log(static_cast<double>(std::max<std::size_t>(limit, 1)));
    for (int left = kMaxSizeEncodes; too_large_at - fits_at > 1; --left) {
        // Either answer to this try leaves at most half the budget's reach
        // undecided, so the tries never run out before the answer is known.
        const int reach = 1 << (left - 1);
        const int from = std::max(fits_at + 1, too_large_at - reach);
        const int to = std::min(too_large_at - 1, fits_at + reach);
        const int aim = tries.empty() ? highest : aimed_quality(tries, fitting, too_large, log_limit);
        const int quality = std::clamp(aim, from, to);
        std::string bytes = encode(quality);
        const Try tried{quality, std::log(static_cast<double>(std::max<std::size_t>(bytes.size(), 1)))};
        tries.push_back(tried);
        if (bytes.size() <= limit) {
            fits_at = quality;
            fitting = tried;
            best = {std::move(bytes), quality, true};
        } else {
            too_large_at = quality;
            too_large = tried;
            if (quality == lowest)
                at_lowest = {std::move(bytes), quality, false};
        }
    }
    return fits_at >= lowest ? best : at_lowest;
}

}  // namespace quillmere
