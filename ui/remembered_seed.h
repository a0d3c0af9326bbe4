#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "settings/settings_file.h"

namespace quillmere {

// The settings member that remembers the seed of the last run started from
// the window, written after the options and the open page, so that a run cut
// short can be finished with the same shuffle.
inline constexpr std::string_view kLastSeedKey = "last_seed";

// The seed `cfg` remembers; nothing when it holds none the window can use.
std::optional<std::uint64_t> remembered_seed(const SettingsRecord& cfg);

// `cfg` remembering `seed`.
void remember_seed(SettingsRecord& cfg, std::uint64_t seed);

}  // namespace quillmere
