/*
 * Checks how options are kept in a JSON file: which bytes are written, what is read back, and what
 * happens when the file is damaged, missing, old or out of reach. Data goes from OptionTexts
 * through settings_from_options to save_config, and back through load_config and
 * options_from_settings, where an option the file does not usably hold takes its initial value.
 * Loading prefers the current path and falls back to the legacy one, while saving writes to the
 * current one alone. The tests work on real files in a temporary folder, and several list it
 * afterwards to show that nothing extra was left there.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "settings/settings_file.h"
#include "tests/support/environment.h"
#include "tests/support/fixtures.h"

using namespace quillmere;
using namespace quillmere::testing;

namespace {

// GoogleTest builds a new fixture object for every test, so a file written by one test is not seen
// by the next.
class SettingsFileTest : public ::testing::Test {
protected:
    // Must stay above paths: members are initialised in the order of their declaration, and the
    // initialiser of paths uses dir.
    TempDir dir;
    ConfigPaths paths{dir / ".quillmere_config.json", dir / ".tessvane_config.json"};

    // Makes the whole trip through the file, so a difference between the result and the argument
    // can come from any of the four conversion and file steps.
    OptionTexts saved_and_loaded(const OptionTexts& options)
    {
        save_config(settings_from_options(options), paths);
        return options_from_settings(load_config(paths));
    }
};

// The members the marks added, at their initial values, as the file lists them.
const std::string kMarkMembers =
    "  \"mark_place\": \"full\",\n"
    "  \"mark_size\": 25,\n"
    "  \"mark_margin\": 3,\n"
    "  \"mark_opacity\": 100,\n"
    "  \"mark_on\": \"grid\",\n"
    "  \"mark_text\": \"\",\n"
    "  \"text_place\": \"bottom-right\",\n"
    "  \"text_size\": 4,\n"
    "  \"text_color\": \"white\",\n"
    "  \"text_opacity\": 80,\n"
    "  \"text_font\": \"Sans Bold\",\n"
    "  \"text_outline\": true,\n";

// The members the layouts, output formats, kept grids, the list of grids'
// file and reused watermarks added after them, at their initial values, as
// the file lists them last.
const std::string kShapeMembers =
    "  \"layout\": false,\n"
    "  \"layout_columns\": 3,\n"
    "  \"layout_rows\": 3,\n"
    "  \"margin\": 0,\n"
    "  \"format\": \"jpeg\",\n"
    "  \"quality\": 95,\n"
    "  \"max_kb\": 0,\n"
    "  \"existing\": \"replace\",\n"
    "  \"record_file\": \"\",\n"
    "  \"mark_use\": \"once\"\n";

// Compares the file byte for byte, so the order of members, the indent and the missing line break
// after the closing brace are all fixed here. A new option changes this text.
TEST_F(SettingsFileTest, WritesTheExactLayout)
{
    // Only two options are set; the other members show their initial values. In the expected text
    // kShapeMembers has to come last, because its final member carries no comma.
    OptionTexts options;
    options[Option::input] = "D:/photos/summer";
    options[Option::output] = "D:/grids";
    save_config(settings_from_options(options), paths);
    EXPECT_EQ(read_bytes(paths.current),
              "{\n"
              "  \"input\": \"D:/photos/summer\",\n"
              "  \"output\": \"D:/grids\",\n"
              "  \"watermark\": \"\",\n"
              "  \"requested\": 100,\n"
              "  \"per\": 2,\n"
              "  \"size\": \"600x1200\",\n"
              "  \"upscale\": 1.0,\n"
              "  \"gap\": 0,\n"
              "  \"bg\": \"#000000\",\n"
              "  \"prefix\": \"\",\n"
              "  \"startnum\": 1,\n"
              "  \"record\": false,\n"
              "  \"skip_unreadable\": false,\n"
              "  \"digits\": 0,\n"
              "  \"fit\": \"stretch\",\n"
              "  \"upright\": false,\n"
              "  \"srgb\": false,\n"
              "  \"heif\": false,\n" +
                  kMarkMembers + kShapeMembers + "}");
    EXPECT_EQ(files_below(dir.path()), std::vector<std::string>{".quillmere_config.json"});  // no temporary left
}

// Looks at the text in the file as well as at the loaded values, since a writer and a reader that
// share the same mistake would still agree with each other.
TEST_F(SettingsFileTest, TextsRoundTripWithRawUtf8AndJsonEscapes)
{
    OptionTexts options;
    options[Option::input] = "C:\\Fotos\\Café \"東京\"";
    options[Option::prefix] = std::string("tab\there, line\nbreak, bell\x07, unit\x1f");
    options[Option::watermark] = "  spaced  ";
    // The initial background is #000000, so an empty text that comes back empty shows that a saved
    // empty value is not mistaken for a missing one.
    options[Option::bg] = "";
    const std::string text = [&] {
        save_config(settings_from_options(options), paths);
        return read_bytes(paths.current);
    }();
    EXPECT_NE(text.find(R"("input": "C:\\Fotos\\Café \"東京\"")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("prefix": "tab\there, line\nbreak, bell\u0007, unit\u001f")"), std::string::npos) << text;

    const OptionTexts loaded = options_from_settings(load_config(paths));
    EXPECT_EQ(loaded[Option::input], options[Option::input]);
    EXPECT_EQ(loaded[Option::prefix], options[Option::prefix]);
    EXPECT_EQ(loaded[Option::watermark], options[Option::watermark]);  // kept as typed, white space and all
    EXPECT_EQ(loaded[Option::bg], "");
}

// Options are held as texts but reach the file as JSON numbers, so the spaces around a typed
// number are lost: " 12 " is written as 12.
TEST_F(SettingsFileTest, NumbersAreWrittenAsNumbers)
{
    struct Case {
        const char* upscale;
        const char* written;
    };
    // The scale keeps a fraction even when it is whole, so "2" is written as 2.0, while " 0.1 "
    // loses only its spaces.
    for (const Case& c : {Case{"1.0", "1.0"}, Case{"2", "2.0"}, Case{"2.5", "2.5"}, Case{"10.0", "10.0"},
                          Case{" 0.1 ", "0.1"}}) {
        SCOPED_TRACE(c.upscale);
        OptionTexts options;
        options[Option::upscale] = c.upscale;
        options[Option::startnum] = "0";
        options[Option::requested] = " 12 ";
        // An unfinished size is still saved as typed, because the size is a text member and saving
        // does not check its form.
        options[Option::size] = "800x";
        save_config(settings_from_options(options), paths);
        const std::string text = read_bytes(paths.current);
        // The comma in the searched text marks the end of the number; without it, a written 2.05
        // would also match the expected 2.0.
        EXPECT_NE(text.find(std::string("\"upscale\": ") + c.written + ","), std::string::npos) << text;
        EXPECT_NE(text.find("\"startnum\": 0,"), std::string::npos) << text;
        EXPECT_NE(text.find("\"requested\": 12,"), std::string::npos) << text;
        EXPECT_NE(text.find("\"size\": \"800x\","), std::string::npos) << text;
    }
}

// The bytes FF and FE never occur in UTF-8. Each is replaced by U+FFFD, which is EF BF BD in
// UTF-8, so two bad bytes give two replacement characters and the rest of the path is kept.
TEST_F(SettingsFileTest, TextThatIsNotUtf8StillGivesValidJson)
{
    OptionTexts options;
    options[Option::input] = "/photos/\xff\xfe-raw";
    save_config(settings_from_options(options), paths);
    const SettingsRecord record = load_config(paths);
    // ASSERT ends the test here when the member is missing, so the lookup below runs only on a
    // member that exists.
    ASSERT_TRUE(record.contains("input"));
    EXPECT_EQ(record["input"], "/photos/\xEF\xBF\xBD\xEF\xBF\xBD-raw");
}

// What decides is whether a current file exists, not whether it can be parsed: a damaged one still
// hides the legacy file and gives the initial empty input. A folder at the current path counts as
// no file, so the legacy one is read.
TEST_F(SettingsFileTest, TheLegacyFileIsReadOnlyWhileTheCurrentOneIsMissing)
{
    const std::string legacy = R"({"input": "legacy"})";
    const std::string current = R"({"input": "current"})";
    struct Case {
        const char* name;
        std::optional<std::string> current_text;  // nothing: no file
        bool current_is_folder;
        std::optional<std::string> legacy_text;
        std::string expected_input;
    };
    const Case cases[] = {
        {"only legacy", std::nullopt, false, legacy, "legacy"},
        {"both", current, false, legacy, "current"},
        {"damaged current, legacy unread", "{oops", false, legacy, ""},
        {"current is a folder", std::nullopt, true, legacy, "legacy"},
        {"current is a folder, no legacy", std::nullopt, true, std::nullopt, ""},
        {"neither", std::nullopt, false, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder, so both paths are cleared first. remove_all takes away a
        // file as well as the folder an earlier case made, and does not fail when nothing is
        // there.
        std::filesystem::remove_all(paths.current);
        std::filesystem::remove_all(paths.legacy);
        if (c.current_text)
            write_bytes(paths.current, *c.current_text);
        if (c.current_is_folder)
            std::filesystem::create_directory(paths.current);
        if (c.legacy_text)
            write_bytes(paths.legacy, *c.legacy_text);
        EXPECT_EQ(options_from_settings(load_config(paths))[Option::input], c.expected_input);
    }
}

// Follows the move from the old file to the new one: values are taken over from the legacy file,
// and the first save creates the current file, which is then the one that is read.
TEST_F(SettingsFileTest, SavingNeverTouchesTheLegacyFileAndTheCurrentOneWinsAfterwards)
{
    write_bytes(paths.legacy, R"({"input": "legacy", "gap": 7})");
    OptionTexts options = options_from_settings(load_config(paths));
    EXPECT_EQ(options[Option::gap], "7");
    options[Option::input] = "new";
    save_config(settings_from_options(options), paths);
    // The legacy file must keep its exact bytes, including the old input, although its settings
    // were loaded, changed and saved.
    EXPECT_EQ(read_bytes(paths.legacy), R"({"input": "legacy", "gap": 7})");
    EXPECT_EQ(options_from_settings(load_config(paths))[Option::input], "new");
}

// These files are refused as a whole, giving an empty record. The cut-short file holds a complete
// input before the break, yet that is not rescued. The array and the string are valid JSON but not
// an object with members.
TEST_F(SettingsFileTest, DamagedFilesGiveTheDefaults)
{
    // The last two texts are well-formed JSON and are refused for their size and depth alone: 2 <<
    // 20 is 2,097,152 letters, and the brackets nest 100,000 levels.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"array", "[1, 2, 3]"},
        {"string", "\"input\""},
        {"not JSON", "input = /photos"},
        {"invalid UTF-8", "{\"input\": \"\xff\xfe\"}"},
        {"cut short", "{\"input\": \"/photos\", \"gap\""},
        {"huge", "{\"input\": \"" + std::string(2 << 20, 'a') + "\"}"},
        // Copying or writing a record recurses once per level: too deep would overflow the stack.
        {"deeply nested", "{\"input\":" + std::string(100000, '[') + std::string(100000, ']') + "}"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        write_bytes(paths.current, text);
        EXPECT_TRUE(load_config(paths).empty());
        const OptionTexts defaults;
        EXPECT_EQ(options_from_settings(load_config(paths))[Option::size], defaults[Option::size]);
    }
}

// Unlike the damaged files above, these lose only the member at fault. A double ends near 1.8e308,
// so 1e400 does not fit, and 200 levels are too deep for one member but do not condemn the file.
TEST_F(SettingsFileTest, OneUnreadableMemberGetsItsDefaultAndTheOthersStay)
{
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    const struct {
        const char* name;
        std::string member;  // in a file that also holds "input" and "prefix"
        // The option expected to hold its initial value. For the unknown member this is gap, which
        // the file does not mention at all.
        Option option;
    } cases[] = {
        {"number too large for a double", R"("requested": 1e400)", Option::requested},
        {"negative number too large", R"("upscale": -2.5E+999)", Option::upscale},
        {"member nested too deep", R"("size": )" + deep, Option::size},
        {"unknown member nested too deep", R"("other": {"a": )" + deep + "}", Option::gap},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The bad member stands between two good ones, so the test shows that reading goes on
        // after it. The prefix holds the same characters that cause trouble outside a string.
        write_bytes(paths.current, R"({"input": "/photos", )" + c.member + R"(, "prefix": "1e400 [[["})");
        const OptionTexts loaded = options_from_settings(load_config(paths));
        EXPECT_EQ(loaded[c.option], option_row(c.option).initial);
        EXPECT_EQ(loaded[Option::input], "/photos");
        EXPECT_EQ(loaded[Option::prefix], "1e400 [[[");  // text inside a string is no number
    }
}

// Empty paths mean there is no place for settings. Loading then gives an empty record, and saving
// does nothing.
TEST_F(SettingsFileTest, WithoutAHomeFolderNothingIsReadOrWritten)
{
    const ConfigPaths none{};
    const std::filesystem::path started_in = std::filesystem::current_path();
    // A file with the usual name is put into the working folder, so a lookup that fell back to a
    // relative path would find it or overwrite it, and one of the checks would fail.
    std::filesystem::current_path(dir.path());
    write_bytes(dir / ".quillmere_config.json", R"({"input": "/photos"})");

    EXPECT_TRUE(load_config(none).empty());
    save_config(settings_from_options(OptionTexts{}), none);

    // The working folder belongs to the whole process, so it is put back for later tests. The
    // checks before this line are EXPECT, which let the test run on to here when they fail.
    std::filesystem::current_path(started_in);
    EXPECT_EQ(read_bytes(dir / ".quillmere_config.json"), R"({"input": "/photos"})");
    EXPECT_EQ(files_below(dir.path()), std::vector<std::string>{".quillmere_config.json"});
}

// A relative home would make the settings depend on the folder the program was started in. Both
// paths come back empty instead, which is the case the test above covers.
TEST_F(SettingsFileTest, AHomeFolderThatIsNoAbsolutePathCountsAsNone)
{
    const ScopedHome home("relative/home");
    EXPECT_TRUE(config_paths().current.empty());
    EXPECT_TRUE(config_paths().legacy.empty());
}

// Writing a new file over the link itself would replace it with a plain file and leave the target
// old. The save therefore has to reach the target, and keep the permissions it had.
TEST_F(SettingsFileTest, SavingThroughALinkKeepsTheLinkAndTheFilesPermissions)
{
    namespace fs = std::filesystem;
    const fs::path target = dir / "dotfiles" / "quillmere.json";
    write_bytes(target, R"({"input": "/old"})");
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    // A relative link is resolved from the folder that holds the link, here dir, and not from the
    // working folder.
    fs::create_symlink(fs::path("dotfiles") / "quillmere.json", paths.current);

    OptionTexts options;
    options[Option::input] = "/new";
    save_config(settings_from_options(options), paths);

    EXPECT_TRUE(fs::is_symlink(paths.current));
    EXPECT_EQ(options_from_settings(load_config(paths))[Option::input], "/new");
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    // The target's folder is listed too, since a temporary file could have been left beside the
    // target and not beside the link.
    EXPECT_EQ(files_below(dir / "dotfiles"), std::vector<std::string>{"quillmere.json"});
}

// The link dangles at first: its folder exists but the file does not. Saving creates the file at
// the far end and leaves the link in place.
TEST_F(SettingsFileTest, ALinkToNoFileYetGetsTheFileWhereItPoints)
{
    namespace fs = std::filesystem;
    fs::create_directory(dir / "dotfiles");
    fs::create_symlink(dir / "dotfiles" / "quillmere.json", paths.current);
    save_config(settings_from_options(OptionTexts{}), paths);
    EXPECT_TRUE(fs::is_symlink(paths.current));
    EXPECT_TRUE(fs::is_regular_file(dir / "dotfiles" / "quillmere.json"));
}

// The bytes EF BB BF at the start are the UTF-8 byte order mark, which some editors add. JSON does
// not count it as white space, so it has to be skipped before parsing.
TEST_F(SettingsFileTest, AByteOrderMarkIsIgnored)
{
    write_bytes(paths.current, "\xEF\xBB\xBF{\"input\": \"/photos\"}");
    EXPECT_EQ(options_from_settings(load_config(paths))[Option::input], "/photos");
}

// The type is judged for each member alone, so the wrong ones do not disturb their neighbours.
// Loading does not check ranges: a start number of -5 is a number and is passed on as it is.
TEST_F(SettingsFileTest, MembersOfTheWrongTypeGetTheInitialValue)
{
    write_bytes(paths.current, R"({"requested": 3, "upscale": 2.5, "per": "4", "gap": true, "bg": null,
        "size": [700, 700], "prefix": {"a": 1}, "startnum": -5, "mark_text": {"a": [1, 2]}, "output": 7,
        "record": "true", "unknown": 1})");
    const OptionTexts options = options_from_settings(load_config(paths));
    EXPECT_EQ(options[Option::requested], "3");
    EXPECT_EQ(options[Option::upscale], "2.5");
    EXPECT_EQ(options[Option::per], "4");           // a number's text reads as the number
    EXPECT_EQ(options[Option::startnum], "-5");
    // Record is among these because its value is the text "true" and not the boolean, so it falls
    // back to false.
    for (const Option option : {Option::gap, Option::bg, Option::size, Option::prefix, Option::mark_text,
                                Option::output, Option::record}) {
        SCOPED_TRACE(std::string(option_row(option).key));
        EXPECT_EQ(options[option], option_row(option).initial);
    }
}

// A save that cannot succeed must neither throw nor replace what is in the way.
TEST_F(SettingsFileTest, AFailedSaveIsSilentAndLeavesNothingBehind)
{
    std::filesystem::create_directory(paths.current);  // a folder where the file should go
    EXPECT_NO_THROW(save_config(settings_from_options(OptionTexts{}), paths));
    EXPECT_TRUE(std::filesystem::is_directory(paths.current));
    // The folder at the current path still exists here, so files_below counts files only, and an
    // empty list means that no temporary file remained.
    EXPECT_TRUE(files_below(dir.path()).empty());

    // Here the parent folder does not exist, so the save fails for another reason and must be just
    // as quiet.
    const ConfigPaths nowhere{dir / "missing/.quillmere_config.json", dir / "missing/.tessvane_config.json"};
    EXPECT_NO_THROW(save_config(settings_from_options(OptionTexts{}), nowhere));
}

TEST_F(SettingsFileTest, UnreadableFileGivesTheDefaults)
{
    // Under an account that permissions do not stop, such as root on POSIX systems, the file could
    // still be read and the check below would fail, so the test is skipped with the reason.
    if (const char* reason = why_permissions_stop_nothing())
        GTEST_SKIP() << reason;
    write_bytes(paths.current, R"({"input": "/photos"})");
    std::filesystem::permissions(paths.current, std::filesystem::perms::none);
    EXPECT_TRUE(load_config(paths).empty());
}

TEST_F(SettingsFileTest, ReadOnlyHomeMakesSavingSilentAndKeepsTheOldFile)
{
    if (const char* reason = why_permissions_stop_nothing())
        GTEST_SKIP() << reason;
    write_bytes(paths.current, R"({"input": "/photos"})");
    // Without the write permission no file can be created or renamed in this folder, though files
    // in it can still be opened. The old file's own permissions are unchanged, so its kept content
    // also shows that saving does not fall back to overwriting it in place.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    OptionTexts options;
    options[Option::input] = "/elsewhere";
    EXPECT_NO_THROW(save_config(settings_from_options(options), paths));
    EXPECT_EQ(options_from_settings(load_config(paths))[Option::input], "/photos");
    EXPECT_EQ(files_below(dir.path()), std::vector<std::string>{".quillmere_config.json"});
}

// Covers two kinds of file: one that holds the flags, rightly or wrongly typed, and one written
// before they existed, where their absence must give the defaults and leave startnum at 5.
TEST_F(SettingsFileTest, FlagsAreSavedAsBooleansAndAFileFromBeforeThemGivesTheirDefaults)
{
    write_bytes(paths.current, R"({"record": true, "skip_unreadable": "yes", "digits": 3})");
    const OptionTexts restored = options_from_settings(load_config(paths));
    const SettingsRecord saved = settings_from_options(restored);
    EXPECT_EQ(saved["record"], true);
    EXPECT_EQ(saved["skip_unreadable"], false);  // a value a check box never holds counts as off
    EXPECT_EQ(saved["digits"], 3);

    write_bytes(paths.current, R"({"input": "/photos", "startnum": 5})");
    const OptionTexts older = options_from_settings(load_config(paths));
    EXPECT_EQ(older[Option::record], "false");
    EXPECT_EQ(older[Option::skip_unreadable], "false");
    EXPECT_EQ(older[Option::digits], "0");
    EXPECT_EQ(older[Option::startnum], "5");
}

// New members are written after the old ones, so a file from before them keeps its bytes up to its
// last member when it is loaded and saved again.
TEST_F(SettingsFileTest, AFileFromBeforeTheReadingOptionsKeepsItsLayoutAndGainsTheirDefaults)
{
    const std::string before =
        "{\n"
        "  \"input\": \"/photos\",\n"
        "  \"output\": \"/grids\",\n"
        "  \"watermark\": \"\",\n"
        "  \"requested\": 7,\n"
        "  \"per\": 4,\n"
        "  \"size\": \"800x1200\",\n"
        "  \"upscale\": 2.0,\n"
        "  \"gap\": 3,\n"
        "  \"bg\": \"white\",\n"
        "  \"prefix\": \"sale\",\n"
        "  \"startnum\": 5,\n"
        "  \"record\": true,\n"
        "  \"skip_unreadable\": false,\n"
        "  \"digits\": 2\n"
        "}";
    write_bytes(paths.current, before);
    const OptionTexts loaded = options_from_settings(load_config(paths));
    for (const Option option : {Option::fit, Option::upright, Option::srgb, Option::heif, Option::layout,
                                Option::layout_columns, Option::margin, Option::format, Option::quality,
                                Option::max_kb})
        EXPECT_EQ(loaded[option], option_row(option).initial) << option_row(option).key;

    save_config(settings_from_options(loaded), paths);
    // The two characters dropped are the line break and the brace. The kept text then ends in
    // "digits": 2, and the expected text goes on with a comma and the first new member.
    const std::string kept = before.substr(0, before.size() - 2);  // all but the closing line break and brace
    EXPECT_EQ(read_bytes(paths.current),
              kept + ",\n  \"fit\": \"stretch\",\n  \"upright\": false,\n  \"srgb\": false,\n  \"heif\": false,\n" +
                  kMarkMembers + kShapeMembers + "}");
}

// Goes one step further than the tests above, to the JobParams built from the loaded texts, so an
// unusable value has to have turned into a working default by then.
TEST_F(SettingsFileTest, AnUnknownOrMistypedReadingOptionGetsItsDefaultAlone)
{
    const struct {
        const char* member;  // in a file that also holds "input" and a smart fill or HEIF reading
        Option option;
    } cases[] = {
        {R"("fit": "zoom")", Option::fit},
        {R"("fit": "Fill")", Option::fit},  // the window's words are no value
        {R"("fit": 2)", Option::fit},
        {R"("fit": ["fill"])", Option::fit},
        {R"("upright": "yes")", Option::upright},
        {R"("srgb": 1)", Option::srgb},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        // The second option is set to something other than its default: heif to true when fit is
        // the bad one, and fit to "fit" otherwise. This shows that a bad member does not reset the
        // others.
        write_bytes(paths.current, std::string(R"({"input": "/photos", )") + c.member +
                                       (c.option == Option::fit ? R"(, "heif": true})" : R"(, "fit": "fit"})"));
        const OptionTexts options = options_from_settings(load_config(paths));
        const JobParams params = collect_job_params(options, JobMode::preview);
        const JobParams defaults;
        EXPECT_EQ(params.fit, c.option == Option::fit ? defaults.fit : CellFit::fit);
        EXPECT_EQ(params.reading.upright, defaults.reading.upright);
        EXPECT_EQ(params.reading.srgb, defaults.reading.srgb);
        // Only the cases with a bad fit put heif into the file, so it is expected to be true for
        // exactly those.
        EXPECT_EQ(params.reading.heif, c.option == Option::fit);
        EXPECT_EQ(params.input_path, "/photos");
    }
}

TEST_F(SettingsFileTest, AllValuesRoundTrip)
{
    // The values from watermark on differ from the initial ones, so an option lost on the way
    // cannot pass unnoticed. Numbers are given in the form the file uses, such as 3.0 for the
    // scale, because other spellings would not come back unchanged.
    const std::pair<Option, std::string> values[] = {
        {Option::input, "/in"},     {Option::output, "/out"},   {Option::watermark, "/marks"},
        {Option::requested, "7"},   {Option::per, "6"},         {Option::size, "700x700"},
        {Option::upscale, "3.0"},   {Option::gap, "12"},        {Option::bg, "white"},
        {Option::prefix, "Summer Sale"}, {Option::startnum, "9"},  {Option::record, "true"},
        {Option::skip_unreadable, "true"}, {Option::digits, "4"},  {Option::fit, "fill-smart"},
        {Option::upright, "true"},  {Option::srgb, "true"},     {Option::heif, "true"},
        {Option::mark_place, "bottom-left"}, {Option::mark_size, "40"}, {Option::mark_margin, "0"},
        {Option::mark_opacity, "55"}, {Option::mark_on, "cells"}, {Option::mark_text, "{prefix} #{number}"},
        {Option::text_place, "top"}, {Option::text_size, "9"}, {Option::text_color, "#102030"},
        {Option::text_opacity, "100"}, {Option::text_font, "Serif Italic"}, {Option::text_outline, "false"},
    };
    OptionTexts options;
    for (const auto& [option, text] : values)
        options[option] = text;
    const OptionTexts loaded = saved_and_loaded(options);
    for (const auto& [option, text] : values)
        EXPECT_EQ(loaded[option], text) << option_row(option).key;
}

}  // namespace
