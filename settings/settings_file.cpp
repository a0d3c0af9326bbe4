#include "settings/settings_file.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

#include "engine/files/paths.h"
#include "engine/options/number_reading.h"

namespace quillmere {

namespace {

// A real settings file is a few hundred bytes; anything far larger is not one.
constexpr std::uintmax_t kMaxSettingsBytes = 1 << 20;

// Nor does it nest: the program writes no arrays or objects inside the record.
// Copying a record and writing it out recurse once per level of nesting, so a
// deeper file is refused as damaged rather than left to overflow the stack.
constexpr int kMaxSettingsDepth = 100;

std::filesystem::path home_directory()
{
#ifdef _WIN32
    if (const wchar_t* profile = _wgetenv(L"USERPROFILE"); profile && *profile)
        return profile;
#else
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
#endif
    return {};
}

bool names_regular_file(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// Reading order and the members' names, shared by both directions.
template <class Options, class Visit>
void for_each_member(Options& options, Visit&& visit)
{
    visit("input", options.input);
    visit("output", options.output);
    visit("watermark", options.watermark);
    visit("requested", options.requested);
    visit("per", options.per);
    visit("size", options.size);
    visit("upscale", options.upscale);
    visit("gap", options.gap);
    visit("bg", options.bg);
    visit("prefix", options.prefix);
    visit("startnum", options.startnum);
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
    return {home / ".quillmere_config.json", home / ".tessvane_config.json"};
}

SettingsRecord load_config(const ConfigPaths& paths)
{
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
    // It reads any depth without recursing; the callback stops building the
    // record at the first level deeper than kMaxSettingsDepth.
    bool too_deep = false;
    SettingsRecord record = SettingsRecord::parse(
        text,
        [&too_deep](int depth, SettingsRecord::parse_event_t, SettingsRecord&) {
            too_deep = too_deep || depth > kMaxSettingsDepth;
            return !too_deep;
        },
        false);
    if (too_deep || !record.is_object())
        return SettingsRecord::object();
    return record;
}

void save_config(const SettingsRecord& cfg, const ConfigPaths& paths)
{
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
    std::ostringstream suffix;
    suffix << std::hex << std::random_device()() << ".part";
    std::filesystem::path temporary = paths.current;
    temporary += "." + suffix.str();
    std::error_code error;
    {
        std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
        stream.write(text.data(), static_cast<std::streamsize>(text.size()));
        stream.close();
        if (stream) {
            std::filesystem::rename(temporary, paths.current, error);
            if (!error)
                return;
        }
    }
    std::filesystem::remove(temporary, error);
}

OptionTexts options_from_settings(const SettingsRecord& cfg)
{
    OptionTexts options;
    for_each_member(options, [&](const char* key, std::string& text) {
        if (auto member = cfg.find(key); member != cfg.end() && !member->is_null())
            text = as_control_text(*member);
    });
    return options;
}

SettingsRecord settings_from_options(const OptionTexts& options)
{
    SettingsRecord record = SettingsRecord::object();
    for_each_member(options, [&](const char* key, const std::string& text) {
        const std::string_view name = key;
        if (name == "upscale")
            record[key] = read_decimal(text).value_or(1.0);
        else if (name == "requested" || name == "per" || name == "gap" || name == "startnum")
            record[key] = read_whole_number(text).value_or(0);  // read successfully just before
        else
            record[key] = text;
    });
    return record;
}

}  // namespace quillmere
