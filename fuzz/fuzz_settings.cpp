// The settings file's bytes through everything the program does with them:
// parse, restore the option values, build the record to save, write it as
// save_config() does and read that text back.
#include <string>

#include "fuzz_check.h"
#include "settings/settings_file.h"

namespace {

using quillmere::SettingsRecord;

std::string saved_text(const SettingsRecord& record)
{
    return record.dump(2, ' ', false, SettingsRecord::error_handler_t::replace);
}

// Restoring and saving again, the way a run started with restored values does.
SettingsRecord resaved(const SettingsRecord& record)
{
    return quillmere::settings_from_options(quillmere::options_from_settings(record));
}

void check(std::string_view text)
{
    const SettingsRecord record = quillmere::parse_settings(text);
    FUZZ_REQUIRE(record.is_object());

    const quillmere::OptionTexts options = quillmere::options_from_settings(record);
    // A member of text is restored as it is.
    if (auto prefix = record.find("prefix"); prefix != record.end() && prefix->is_string())
        FUZZ_REQUIRE(options[quillmere::Option::prefix] == prefix->get<std::string>());

    const SettingsRecord saved = quillmere::settings_from_options(options);
    const std::string written = saved_text(saved);

    // What was written reads back as a record of every option, a flag as
    // true or false whatever the member held, and restoring and saving that
    // writes the same text again.
    const SettingsRecord reread = quillmere::parse_settings(written);
    FUZZ_REQUIRE(reread.is_object());
    FUZZ_REQUIRE(reread.size() == quillmere::kOptionCount);
    for (const quillmere::OptionRow& row : quillmere::kOptions) {
        FUZZ_REQUIRE(reread.contains(row.key));
        if (row.kind == quillmere::OptionKind::flag)
            FUZZ_REQUIRE(reread[row.key].is_boolean());
    }
    FUZZ_REQUIRE(saved_text(resaved(reread)) == written);
}

}  // namespace

// Before any input: the worst file load_config() still reads, 1 MiB of
// nesting, must give a record like any other damaged file rather than
// overflow the stack.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    constexpr std::size_t kDepth = (std::size_t{1} << 20) / 2 - 16;
    for (const char* member : {"input", "other"})
        check("{\"" + std::string(member) + "\":" + std::string(kDepth, '[') + std::string(kDepth, ']') + "}");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    check(fuzz_text(data, size));
    return 0;
}
