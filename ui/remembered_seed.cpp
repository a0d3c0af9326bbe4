#include "ui/remembered_seed.h"

#include <string>

#include "engine/options/number_reading.h"

namespace quillmere {

// Kept as text: a seed may exceed the integers that JSON readers keep exact.
std::optional<std::uint64_t> remembered_seed(const SettingsRecord& cfg)
{
    const auto member = cfg.find(std::string(kLastSeedKey));
    if (member == cfg.end() || !member->is_string())
        return std::nullopt;
    return read_seed(member->get<std::string>());
}

void remember_seed(SettingsRecord& cfg, std::uint64_t seed)
{
    cfg[std::string(kLastSeedKey)] = std::to_string(seed);
}

}  // namespace quillmere
