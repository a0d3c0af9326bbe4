#include "settings/settings_file.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

#include "engine/files/atomic_file.h"
#include "engine/files/paths.h"
#include "engine/options/number_reading.h"
#include "engine/text/unicode.h"
#include "settings/overflowing_numbers.h"

namespace quillmere {

namespace {

// A real settings file is a few hundred bytes; anything far larger is not one.
constexpr std::uintmax_t kMaxSettingsBytes = 1 << 20;

// Nor does it nest: the program writes no arrays or objects inside the record.
// Copying a record and writing it out recurse once per level of nesting, so a
// member nested deeper is dropped rather than left to overflow the stack.
constexpr int kMaxSettingsDepth = 100;

// Empty when the platform reports none, or only a relative one, which would
// put the file wherever the program happens to be started.
std::filesystem::path home_directory()
{
    std::filesystem::path home;
#ifdef _WIN32
    if (const wchar_t* profile = _wgetenv(L"USERPROFILE"); profile && *profile)
        home = profile;
#else
    if (const char* variable = std::getenv("HOME"); variable && *variable)
        home = variable;
    else if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        home = entry->pw_dir;
#endif
    return home.is_absolute() ? home : std::filesystem::path();
}

bool names_regular_file(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// Whether a member's JSON type is one its option is saved as: text for
// texts and choices, a number (or a number's text) for numbers, true or
// false for flags. A member of another type is no value of the option.
bool has_option_type(const OptionRow& row, const SettingsRecord& value)
{
    switch (row.kind) {
    case OptionKind::text:
    case OptionKind::choice: return value.is_string();
    case OptionKind::whole_number:
    case OptionKind::decimal: return value.is_number() || value.is_string();
    case OptionKind::flag: return value.is_boolean();
    }
    return false;
}

std::string as_control_text(const SettingsRecord& value)
{
    if (value.is_string())
        return value.get<std::string>();
    return value.dump(-1, ' ', false, SettingsRecord::error_handler_t::replace);
}

}  // namespace

ConfigPaths config_paths()
{
    const std::filesystem::path home = home_directory();
    if (home.empty())
        return {};
    return {home / ".quillmere_config.json", home / ".tessvane_config.json"};
}

SettingsRecord load_config(const ConfigPaths& paths)
{
    if (paths.current.empty())
        return SettingsRecord::object();
    const std::filesystem::path& file = names_regular_file(paths.current) ? paths.current : paths.legacy;
    std::error_code error;
    if (!names_regular_file(file) || std::filesystem::file_size(file, error) > kMaxSettingsBytes || error)
        return SettingsRecord::object();
    std::ifstream stream(file, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    if (!stream && !stream.eof())
        return SettingsRecord::object();
    return parse_settings(text);
}

SettingsRecord parse_settings(std::string_view text)
{
    // parse() refuses bytes that are not UTF-8 and skips a byte-order mark.
    // It reads any depth without recursing; the callback leaves out whatever
    // lies deeper than kMaxSettingsDepth and notes the member it belongs to.
    std::string member;
    std::set<std::string> too_deep;
    SettingsRecord record = SettingsRecord::parse(
        with_overflowing_numbers_as_null(text),
        [&](int depth, SettingsRecord::parse_event_t event, SettingsRecord& parsed) {
            if (depth == 1 && event == SettingsRecord::parse_event_t::key)
                member = parsed.get<std::string>();
            if (depth <= kMaxSettingsDepth)
                return true;
            too_deep.insert(member);
            return false;
        },
        false);
    if (!record.is_object())
        return SettingsRecord::object();
    for (const std::string& name : too_deep)
        record.erase(name);
    return record;
}

void save_config(const SettingsRecord& cfg, const ConfigPaths& paths)
{
    if (paths.current.empty())
        return;
    // Text that is not UTF-8 (a path on Linux can be any bytes) is written
    // with replacement characters rather than as invalid JSON.
    std::string text = cfg.dump(2, ' ', false, SettingsRecord::error_handler_t::replace);
#ifdef _WIN32
    // dump() breaks lines only between members; string contents are escaped.
    std::string crlf;
    for (char c : text)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    text = std::move(crlf);
#endif
    try {
        write_bytes_atomically(paths.current, text);
    } catch (const std::exception&) {
        // Settings that cannot be saved cost the next start its values, not this run.
    }
}

OptionTexts options_from_settings(const SettingsRecord& cfg)
{
    OptionTexts options;
    for (const OptionRow& row : kOptions) {
        const auto member = cfg.find(row.key);
        if (member == cfg.end() || member->is_null())
            continue;
        // A member of the wrong type, or a choice the program does not know,
        // keeps the initial value.
        if (!has_option_type(row, *member) ||
            (row.kind == OptionKind::choice && !find_choice(row, member->get<std::string>())))
            continue;
        options[row.option] = as_control_text(*member);
    }
    return options;
}

SettingsRecord settings_from_options(const OptionTexts& options)
{
    SettingsRecord record = SettingsRecord::object();
    for (const OptionRow& row : kOptions) {
        const std::string& text = options[row.option];
        // The numbers were read successfully just before, by the job start.
        switch (row.kind) {
        case OptionKind::text:
        case OptionKind::choice:
            record[row.key] = text;
            break;
        case OptionKind::whole_number:
            record[row.key] = read_whole_number_saturated(text).value_or(0);
            break;
        case OptionKind::decimal:
            record[row.key] = read_decimal(text).value_or(1.0);
            break;
        case OptionKind::flag:
            record[row.key] = trim_unicode_whitespace(text) == kFlagOn;
            break;
        }
    }
    return record;
}

}  // namespace quillmere
