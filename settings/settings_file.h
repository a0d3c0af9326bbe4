#pragma once

#include <filesystem>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/options/option_texts.h"

namespace quillmere {

// The settings record: a JSON object whose members keep the order they were
// written in. The program writes the members of kOptions, in its order: the
// eleven the file began with, then those added since.
using SettingsRecord = nlohmann::ordered_json;

struct ConfigPaths {
    std::filesystem::path current;  // NEW_CONFIG_PATH, the file written
    std::filesystem::path legacy;   // OLD_CONFIG_PATH, read only while `current` is no regular file
};

// The two files in the user's home directory as the platform reports it.
// Both are empty when it reports none (or a relative one): then nothing is
// read and nothing is written.
ConfigPaths config_paths();

// The record in the current file, or in the legacy one when the current one
// does not exist as a regular file. Never fails: a missing, unreadable,
// damaged, empty, oversized, non-UTF-8 or non-object file gives an empty
// record. A leading UTF-8 byte-order mark is ignored.
SettingsRecord load_config(const ConfigPaths& paths = config_paths());

// The record in a settings file's bytes: an empty record unless they are
// UTF-8 JSON text (a leading byte-order mark allowed) whose value is an object.
// A member whose number is too large for a double, or that nests deeper than
// any real settings file, is left out; the other members stay.
SettingsRecord parse_settings(std::string_view text);

// Writes `cfg` to the current file, two spaces per member, raw UTF-8, the
// platform's line breaks and none at the end. The text goes to a temporary
// file beside it that is then renamed over it, so the old file stays whole
// until the new one is complete. When the current file is a symbolic link,
// the file it leads to is replaced and the link stays; the new file keeps
// the old one's permissions. Never fails and reports nothing.
void save_config(const SettingsRecord& cfg, const ConfigPaths& paths = config_paths());

// The option values a record restores: a member of text is taken as it is,
// a number as its decimal text, true and false as those words, an array or
// object as its JSON text; a missing or null member gives the initial value,
// and so does a choice member that is not the text of one of its choices.
// Nothing is validated here; a bad number is refused when a job starts.
OptionTexts options_from_settings(const SettingsRecord& cfg);

// The record to save for these option values, which have just passed the
// job start's readings: texts and choices as they stand, whole numbers as integers, the
// upscale factor as a number and flags as true or false.
SettingsRecord settings_from_options(const OptionTexts& options);

}  // namespace quillmere
