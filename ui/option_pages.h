#pragma once

#include <array>
#include <string_view>

#include "settings/settings_file.h"

namespace quillmere {

// The pages of the Options frame, in tab order: the grid's own options
// first, then how photos are read, then what a run writes, then the marks.
struct OptionPage {
    std::string_view key;    // the settings file's name for it
    std::string_view title;  // the tab's text
};
inline constexpr std::array<OptionPage, 4> kOptionPages = {{
    {"grid", "Grid"},
    {"photos", "Photos"},
    {"output", "Output"},
    {"watermark", "Watermark"},
}};

// The settings member that remembers the open page, written after the options.
inline constexpr std::string_view kOpenPageKey = "options_page";

// The index of the page `cfg` remembers as open; the first page when it
// names none the window knows.
int remembered_page(const SettingsRecord& cfg);

// `cfg` remembering the page of `index` as open.
void remember_page(SettingsRecord& cfg, int index);

}  // namespace quillmere
