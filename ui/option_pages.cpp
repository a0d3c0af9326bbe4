/*
 * Remembers the open page by its key, not its index, so a stored choice survives a reordering of
 * the pages.
 */
#include "ui/option_pages.h"

#include <string>

namespace quillmere {

int remembered_page(const SettingsRecord& cfg)
{
    const auto member = cfg.find(std::string(kOpenPageKey));
    if (member == cfg.end() || !member->is_string())
        return 0;
    const std::string key = member->get<std::string>();
    for (std::size_t index = 0; index < kOptionPages.size(); ++index) {
        if (kOptionPages[index].key == key)
            return static_cast<int>(index);
    }
    return 0;
}

void remember_page(SettingsRecord& cfg, int index)
{
    // A negative index turns into a huge unsigned number, so one comparison covers both ends: -1
    // and 4 both store "grid".
    const auto page = static_cast<std::size_t>(index) < kOptionPages.size() ? static_cast<std::size_t>(index) : 0;
    cfg[std::string(kOpenPageKey)] = std::string(kOptionPages[page].key);
}

}  // namespace quillmere
