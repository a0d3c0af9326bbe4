/*
 * Pins down how option texts become job parameters and which texts are refused, with the exact
 * messages. The first tests exercise the number and canvas size readers alone. The middle ones
 * fill an OptionTexts, pass it through collect_job_params and compare the resulting JobParams, or
 * the message of the InvalidOptions it throws. The folder tests hand such a JobParams on to
 * check_job_folders, which reports by returned message, with an empty one meaning the job may go
 * ahead. Most tests are tables of cases, so a new rule usually means a new row.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/files/paths.h"
#include "engine/options/number_reading.h"
#include "engine/options/option_texts.h"
#include "tests/support/fixtures.h"

using namespace quillmere;
using quillmere::testing::TempDir;
using ::testing::HasSubstr;

namespace {

// ---------------------------------------------------------------- whole numbers

TEST(ReadWholeNumber, AcceptsDecimalIntegersWithSignAndSurroundingSpace)
{
    const struct {
        std::string text;
        std::optional<int> value;
    } cases[] = {
        {"0", 0},
        {"12", 12},
        {"-3", -3},
        {"+5", 5},
        {" 12 ", 12},
        {"\t-7\n", -7},
        {"\u3000" "8\u00A0", 8},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        // Not a whole number, or not one that fits.
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"abc", std::nullopt},
        {"12abc", std::nullopt},
        {"1.5", std::nullopt},
        {"1e3", std::nullopt},
        {"1 2", std::nullopt},
        {"- 3", std::nullopt},
        {"-", std::nullopt},
        {"+", std::nullopt},
        {"+-5", std::nullopt},
        {"-+5", std::nullopt},
        {"--5", std::nullopt},
        {"++5", std::nullopt},
        {"0x10", std::nullopt},
        {"1,000", std::nullopt},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) {
        // The quotes make blank texts and stray spaces visible in a failure report. EXPECT_EQ does
        // not stop the loop, so one run shows every row that disagrees.
        SCOPED_TRACE("\"" + c.text + "\"");
        EXPECT_EQ(read_whole_number(c.text), c.value);
    }
}

// Saturation applies to size alone: 2147483648 gives the highest int and -2147483649 the lowest,
// where read_whole_number gives nothing for both. Text that is no whole number, such as "1e3" or
// "-", still gives an empty optional, so a caller can tell "too large" from "not a number".
TEST(ReadWholeNumber, SaturatedReadingGivesTheNearestIntBeyondTheRange)
{
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    const struct {
        std::string text;
        std::optional<int> value;
    } cases[] = {
        {"2147483648", kMax}, {" +99999999999999999999 ", kMax}, {"-2147483649", kMin}, {"-99999999999", kMin},
        {"12", 12},           {"1e3", std::nullopt},           {"abc", std::nullopt},  {"-", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\"");
        EXPECT_EQ(read_whole_number_saturated(c.text), c.value);
    }
}

// ---------------------------------------------------------------- decimals

TEST(ReadDecimal, AcceptsFiniteDecimalNumbersOnly)
{
    // Exact comparison is fine here because values such as 0.5, 2.5 and 10.0 have exact binary
    // forms. A point needs a digit on at least one side, so ".5" and "5." read but "." does not,
    // and an exponent needs digits both before and after the e. Spellings that the C library's own
    // conversion would take, such as "inf", "nan" and "0x1p3", must be refused.
    const struct {
        std::string text;
        std::optional<double> value;
    } cases[] = {
        {"2", 2.0},
        {"2.5", 2.5},
        {".5", 0.5},
        {"5.", 5.0},
        {"1e1", 10.0},
        {"1E+1", 10.0},
        {"25e-1", 2.5},
        {"-1.5", -1.5},
        {"+3", 3.0},
        {" 4.0 ", 4.0},
        {"0", 0.0},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"abc", std::nullopt},
        {".", std::nullopt},
        {"-", std::nullopt},
        {"e5", std::nullopt},
        {".e5", std::nullopt},
        {"1e", std::nullopt},
        {"1e+", std::nullopt},
        {"1.5x", std::nullopt},
        {"1,5", std::nullopt},
        {"1.2.3", std::nullopt},
        {"0x1p3", std::nullopt},
        {"inf", std::nullopt},
        {"-inf", std::nullopt},
        {"Infinity", std::nullopt},
        {"nan", std::nullopt},
        {"NaN", std::nullopt},
        {"1e400", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\"");
        EXPECT_EQ(read_decimal(c.text), c.value);
    }
}

// Separates the two reasons read_decimal can give nothing. "1e400" is well formed but beyond the
// largest double, about 1.8e308, and "1e-400" lies below the smallest positive one, about
// 4.9e-324. Text that is malformed, like "1e400x", or that simply fits, like "1e308", must answer
// false, so a true result can be worded as a range problem.
TEST(ReadDecimal, TellsANumberTooLargeOrSmallForADoubleFromText)
{
    for (const char* text : {"1e400", "-1e400", " 1e-400 ", "+123456789e999"})
        EXPECT_TRUE(is_decimal_out_of_range(text)) << text;
    for (const char* text : {"1e308", "2.5", "abc", "inf", "1e400x", ""})
        EXPECT_FALSE(is_decimal_out_of_range(text)) << text;
}

// ---------------------------------------------------------------- canvas size

struct CanvasCase {
    // Becomes the last part of the test's name, so it has to be unique within the suite and made
    // of letters and digits; GoogleTest rejects names with spaces or punctuation.
    const char* name;
    std::string text;
    // Expected result of the reading. For text that does not split into two whole numbers this is
    // the fallback pair, 600 and 1200.
    int width, height;
};

// Carries nothing but the parameter; the tests come from the instantiation further down, one for
// each CanvasCase.
class CanvasSizeText : public ::testing::TestWithParam<CanvasCase> {};

TEST_P(CanvasSizeText, GivesWidthAndHeight)
{
    const CanvasSize size = parse_canvas_size(GetParam().text);
    EXPECT_EQ(size.width, GetParam().width);
    EXPECT_EQ(size.height, GetParam().height);
}

// The fallback replaces both sides together: "800xabc" must give 600 x 1200, not 800 x 1200 with
// the good half kept. Both cases of the letter separate, which is why "800X1200x1" counts as three
// pieces. Zero and negative sides come through unchanged, so code that uses the size cannot take a
// positive one for granted. The lambda at the end takes each test's name from its case.
INSTANTIATE_TEST_SUITE_P(
    CanvasTexts, CanvasSizeText,
    ::testing::Values(
        CanvasCase{"WindowChoice", "1080x1920", 1080, 1920},
        CanvasCase{"UpperCaseX", "1080X1920", 1080, 1920},
        CanvasCase{"SpacesAroundBothNumbers", " 800 x 1200 ", 800, 1200},
        CanvasCase{"Signs", "+800x+1200", 800, 1200},
        CanvasCase{"ZeroIsNotRejected", "0x0", 0, 0},
        CanvasCase{"NegativeIsNotRejected", "-5x10", -5, 10},
        // Anything else falls back to 600 x 1200 as a whole.
        CanvasCase{"MissingHeight", "800x", 600, 1200},
        CanvasCase{"MissingWidth", "x1200", 600, 1200},
        CanvasCase{"ThreePieces", "800x1200x1", 600, 1200},
        CanvasCase{"MixedCaseThreePieces", "800X1200x1", 600, 1200},
        CanvasCase{"OnePiece", "800", 600, 1200},
        CanvasCase{"HalfValid", "800xabc", 600, 1200},
        CanvasCase{"DecimalSide", "800.5x1200", 600, 1200},
        CanvasCase{"OtherSeparator", "800*1200", 600, 1200},
        CanvasCase{"MultiplicationSign", "800\u00D71200", 600, 1200},
        CanvasCase{"Empty", "", 600, 1200},
        CanvasCase{"OnlyX", "x", 600, 1200},
        CanvasCase{"Overflow", "99999999999x10", 600, 1200}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- collecting the record

// The window's initial option texts with the three folders filled in.
OptionTexts sample_options()
{
    // Sets input and output and leaves the rest, the watermark folder included, as a new
    // OptionTexts has it. Tests overwrite single entries of the returned copy, so whatever differs
    // from the initial result comes from the entry they changed.
    OptionTexts options;
    options[Option::input] = "/photos/in";
    options[Option::output] = "/photos/out";
    return options;
}

// Turns the exception into a string so that tables can compare messages directly. Only
// InvalidOptions is caught; another exception type escapes and fails the test. The marker for
// success is not empty, so it cannot be mistaken for an exception with an empty message.
std::string collect_failure(const OptionTexts& options)
{
    try {
        collect_job_params(options, JobMode::run);
    } catch (const InvalidOptions& failure) {
        return failure.what();
    }
    return "(no failure)";
}

TEST(CollectJobParams, ReadsEveryOption)
{
    // Values differ from the initial ones wherever a number is read, so an option that was ignored
    // would show up. The padding varies on purpose: plain spaces, tab and newline, and the
    // non-ASCII spaces U+3000 and U+00A0 must all be trimmed from the folder texts.
    OptionTexts options;
    options[Option::input] = "  /photos/in  ";
    options[Option::output] = "\t/photos/out\n";
    options[Option::watermark] = "\u3000/photos/marks\u00A0";
    options[Option::requested] = "7";
    options[Option::per] = "4";
    options[Option::size] = "1080x1920";
    options[Option::upscale] = "2.5";
    options[Option::gap] = "12";
    options[Option::bg] = " white ";
    // The slug is lower case, with the underscore and the run of two spaces each turned into one
    // hyphen and the outer spaces dropped: "cats-and-dogs".
    options[Option::prefix] = "  Cats_and  Dogs  ";
    options[Option::startnum] = "42";
    options[Option::digits] = " 4 ";
    options[Option::skip_unreadable] = "true";
    // The flag stays on for both collections below. The preview must still leave record_path
    // empty, while the run fills it in, so the mode decides as well as the flag.
    options[Option::record] = "true";

    const JobParams params = collect_job_params(options, JobMode::preview);
    EXPECT_EQ(params.input_path, "/photos/in");
    EXPECT_EQ(params.output_path, "/photos/out");
    EXPECT_EQ(params.watermark_path, "/photos/marks");
    EXPECT_EQ(params.requested_num_grids, 7);
    EXPECT_EQ(params.images_per_grid, 4);
    EXPECT_EQ(params.total_w, 1080);
    EXPECT_EQ(params.total_h, 1920);
    EXPECT_EQ(params.upscale_factor, 2.5);
    EXPECT_EQ(params.gap, 12);
    EXPECT_EQ(params.bg_color, "white");
    EXPECT_EQ(params.prefix_slug, "cats-and-dogs");
    EXPECT_EQ(params.start_number, 42);
    EXPECT_EQ(params.mode, JobMode::preview);
    EXPECT_EQ(params.number_digits, 4);
    EXPECT_TRUE(params.skip_unreadable);
    EXPECT_EQ(params.record_path, "");  // a preview saves nothing to list
    // No option text set above supplies a seed, so the optional stays empty after collecting.
    EXPECT_FALSE(params.seed);

    const JobParams run = collect_job_params(options, JobMode::run);
    EXPECT_EQ(run.mode, JobMode::run);
    // Built from three parts: the output folder /photos/out, the last component of the input path,
    // "in", and the default file name grids.csv.
    EXPECT_EQ(run.record_path, "/photos/out/in/grids.csv");  // beside the grids of the input folder itself

    // A file of its own: a bare name beside the grids, a path as it is.
    const std::pair<const char*, const char*> files[] = {
        {" shop.csv ", "/photos/out/in/shop.csv"},
        {"lists/shop.csv", "/photos/out/in/lists/shop.csv"},
        {"/records/shop.csv", "/records/shop.csv"},
    };
    // Only record_file changes from round to round; record is still "true" from above, without
    // which the path would be empty. A relative text is joined to /photos/out/in, so
    // "lists/shop.csv" keeps its subfolder, and an absolute one replaces that base.
    for (const auto& [file, record] : files) {
        options[Option::record_file] = file;
        EXPECT_EQ(collect_job_params(options, JobMode::run).record_path, record) << file;
    }
}

// Guards existing jobs: with just the folders filled in, numbering is not padded to a set width,
// files are not skipped, no list is written and cells are stretched. Changing the initial text of
// one of these options breaks this test.
TEST(CollectJobParams, NewOptionsLeftAtTheirInitialValuesChangeNothing)
{
    const JobParams params = collect_job_params(sample_options(), JobMode::run);
    EXPECT_EQ(params.number_digits, 0);
    EXPECT_FALSE(params.skip_unreadable);
    EXPECT_EQ(params.record_path, "");
    EXPECT_EQ(params.fit, CellFit::stretch);
    EXPECT_FALSE(params.reading.upright);
    EXPECT_FALSE(params.reading.srgb);
    EXPECT_FALSE(params.reading.heif);
    OptionTexts odd = sample_options();
    odd[Option::record] = "yes";  // only "true" switches a flag on
    EXPECT_EQ(collect_job_params(odd, JobMode::run).record_path, "");
}

TEST(CollectJobParams, ReadsTheCellFitAndTheReadingFlags)
{
    const struct {
        Option option;
        std::string text;
        CellFit fit;
        // Compared flag by flag in the loop. The designated initializers name one flag and leave
        // the others at their defaults, so a row also proves that switching one flag on does not
        // touch its neighbours. The flag rows expect CellFit::stretch because fit keeps its
        // initial text there.
        ReadingOptions reading;
    } cases[] = {
        {Option::fit, "stretch", CellFit::stretch, {}},
        {Option::fit, "fill", CellFit::fill, {}},
        {Option::fit, " fill-smart\t", CellFit::fill_smart, {}},
        {Option::fit, "fit", CellFit::fit, {}},
        {Option::upright, "true", CellFit::stretch, {.upright = true}},
        {Option::srgb, "true", CellFit::stretch, {.srgb = true}},
        {Option::heif, "true", CellFit::stretch, {.heif = true}},
        {Option::heif, "on", CellFit::stretch, {}},
    };
    for (const auto& c : cases) {
        // The key comes from the option table, so a failing row names the option as well as its
        // text.
        SCOPED_TRACE(std::string(option_row(c.option).key) + " " + c.text);
        OptionTexts options = sample_options();
        options[c.option] = c.text;
        const JobParams params = collect_job_params(options, JobMode::run);
        EXPECT_EQ(params.fit, c.fit);
        EXPECT_EQ(params.reading.upright, c.reading.upright);
        EXPECT_EQ(params.reading.srgb, c.reading.srgb);
        EXPECT_EQ(params.reading.heif, c.reading.heif);
    }
}

// Matching is exact after trimming: " fill-smart\t" reads in the test above, but "FILL", the
// underscore form and the label "Fill (smart)" do not. Empty text is refused too instead of
// standing for the default. The message repeats the text as typed and lists the choices in a fixed
// order, so a new choice means new wording here.
TEST(CollectJobParams, ACellFitOutsideItsChoicesNamesThemAll)
{
    for (const char* text : {"zoom", "Fill (smart)", "FILL", "fill_smart", ""}) {
        SCOPED_TRACE(text);
        OptionTexts options = sample_options();
        options[Option::fit] = text;
        EXPECT_EQ(collect_failure(options),
                  "Cell fit: \"" + std::string(text) + "\" is not one of stretch, fill, fill-smart or fit.");
    }
}

TEST(CollectJobParams, PassesNumbersThatTheWorkerJudges)
{
    // Only readability is checked here; range and meaning are the worker's business.
    OptionTexts options = sample_options();
    options[Option::requested] = "-3";
    options[Option::per] = "3";
    options[Option::upscale] = "0";
    options[Option::gap] = "-10";
    // An unreadable size does not throw as an unreadable number does; it silently becomes 600 x
    // 1200, as the expectations on total_w and total_h show.
    options[Option::size] = "800x";
    options[Option::bg] = "not a color";
    const JobParams params = collect_job_params(options, JobMode::run);
    EXPECT_EQ(params.requested_num_grids, -3);
    EXPECT_EQ(params.images_per_grid, 3);
    EXPECT_EQ(params.upscale_factor, 0.0);
    EXPECT_EQ(params.gap, -10);
    EXPECT_EQ(params.total_w, 600);
    EXPECT_EQ(params.total_h, 1200);
    EXPECT_EQ(params.bg_color, "not a color");
}

TEST(CollectJobParams, BlankBackgroundBecomesBlack)
{
    // The loop variable is a std::string by value, built from each literal in turn, so the quotes
    // can be joined to it in the trace. The ideographic space U+3000 counts as blank, so it too
    // gives #000000 and not a color text of one invisible character.
    for (const std::string bg : {"", "   ", "\u3000"}) {
        SCOPED_TRACE("\"" + bg + "\"");
        OptionTexts options = sample_options();
        options[Option::bg] = bg;
        EXPECT_EQ(collect_job_params(options, JobMode::run).bg_color, "#000000");
    }
}

TEST(CollectJobParams, StartNumberBelowOneBecomesOne)
{
    // Clamping works from below only. "-3000000000" does not fit an int yet still becomes 1, since
    // anything under one does, whereas "3000000000" is refused as out of range in the table of
    // failures further down.
    const struct {
        std::string text;
        int start;
    } cases[] = {{"0", 1}, {"-5", 1}, {"-3000000000", 1}, {"1", 1}, {"2", 2}, {" 9 ", 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        OptionTexts options = sample_options();
        options[Option::startnum] = c.text;
        EXPECT_EQ(collect_job_params(options, JobMode::run).start_number, c.start);
    }
}

// Collecting does not look at the disk, so an empty or nonexistent folder passes here and is left
// to check_job_folders. A prefix with nothing usable, "!!!", gives an empty slug, which later code
// has to accept as "no prefix text".
TEST(CollectJobParams, PrefixAndFolderTextsNeverFail)
{
    OptionTexts options = sample_options();
    options[Option::prefix] = "!!!";
    options[Option::input] = "";
    options[Option::output] = "   ";
    options[Option::watermark] = "no such folder";
    const JobParams params = collect_job_params(options, JobMode::run);
    EXPECT_EQ(params.prefix_slug, "");
    EXPECT_EQ(params.input_path, "");
    EXPECT_EQ(params.output_path, "");
    EXPECT_EQ(params.watermark_path, "no such folder");
}

TEST(CollectJobParams, EachNumericOptionFailsOnTextThatIsNoNumberOrDoesNotFit)
{
    // Two kinds of failure are told apart by wording: "abc" is not a whole number, while
    // "3000000000" is one but does not fit an int. Empty text counts as the first kind and does
    // not fall back to a default. Number digits has a narrower range than int, so its message adds
    // the limits, 0 to 6. The words before the colon are part of the contract, because they tell
    // the user which field to correct.
    const struct {
        Option option;
        std::string bad;
        std::string message;
    } cases[] = {
        {Option::requested, "abc", R"(How many grids to try: "abc" is not a whole number.)"},
        {Option::requested, "", R"(How many grids to try: "" is not a whole number.)"},
        {Option::requested, "3000000000", R"(How many grids to try: "3000000000" is out of range.)"},
        {Option::per, "four", R"(Images per grid: "four" is not a whole number.)"},
        {Option::per, "-99999999999", R"(Images per grid: "-99999999999" is out of range.)"},
        {Option::upscale, "x2", R"(Upscale factor: "x2" is not a number.)"},
        {Option::upscale, "nan", R"(Upscale factor: "nan" is not a number.)"},
        {Option::upscale, "1e400", R"(Upscale factor: "1e400" is out of range.)"},
        {Option::gap, "1.5", R"(Cell gap (px): "1.5" is not a whole number.)"},
        {Option::startnum, "", R"(Start number: "" is not a whole number.)"},
        {Option::startnum, "first", R"(Start number: "first" is not a whole number.)"},
        {Option::startnum, "3000000000", R"(Start number: "3000000000" is out of range.)"},
        {Option::digits, "four", R"(Number digits: "four" is not a whole number.)"},
        {Option::digits, "7", R"(Number digits: "7" is out of range (0 to 6).)"},
        {Option::digits, "-1", R"(Number digits: "-1" is out of range (0 to 6).)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(option_row(c.option).key) + " = \"" + c.bad + "\"");
        // A new set for each row keeps the other options readable, so the message can only stem
        // from the one bad text.
        OptionTexts options = sample_options();
        options[c.option] = c.bad;
        EXPECT_EQ(collect_failure(options), c.message);
    }
}

TEST(CollectJobParams, ReadsTheLayoutMarginFormatQualityAndSizeLimitOrNamesTheBadOne)
{
    const struct {
        const char* name;
        // A list because some rules need several options at once: the layout numbers are read only
        // when layout is "true". With it off, columns "x" and rows "99" pass unnoticed; with it
        // on, "9" columns is refused.
        std::vector<std::pair<Option, std::string>> texts;
        std::string failure;  // empty: the options read
        // The defaults from here down are the initial values, so a row lists only as far as its
        // last difference. Rows are filled by position: the webp row has to write std::nullopt and
        // 0 for layout and margin to reach its format, and a field inserted in the middle would
        // shift the rows that go this far.
        std::optional<Layout> layout = std::nullopt;
        int margin = 0;
        OutputFormat format = OutputFormat::jpeg;
        int quality = 95;
        int max_kb = 0;
    } cases[] = {
        {"initial values", {}, ""},
        {"layout off ignores its numbers", {{Option::layout_columns, "x"}, {Option::layout_rows, "99"}}, ""},
        {"layout on", {{Option::layout, "true"}, {Option::layout_columns, " 1 "}, {Option::layout_rows, "3"}}, "",
         Layout{1, 3}},
        {"largest layout", {{Option::layout, "true"}, {Option::layout_columns, "8"}, {Option::layout_rows, "8"}},
         "", Layout{8, 8}},
        {"layout of one cell", {{Option::layout, "true"}, {Option::layout_columns, "1"}, {Option::layout_rows, "1"}},
         "Custom layout 1 x 1 has one cell: a grid needs at least two."},
        {"layout columns out of range", {{Option::layout, "true"}, {Option::layout_columns, "9"}},
         R"(Layout columns: "9" is out of range (1 to 8).)"},
        {"layout rows not a number", {{Option::layout, "true"}, {Option::layout_rows, "three"}},
         R"(Layout rows: "three" is not a whole number.)"},
        {"margin", {{Option::margin, "12"}}, "", std::nullopt, 12},
        {"negative margin", {{Option::margin, "-1"}}, R"(Margin (px): "-1" is out of range (0 to 1000000).)"},
        {"webp at quality 80 within 150 KB",
         {{Option::format, " webp "}, {Option::quality, "80"}, {Option::max_kb, "150"}}, "", std::nullopt, 0,
         OutputFormat::webp, 80, 150},
        {"avif", {{Option::format, "avif"}}, "", std::nullopt, 0, OutputFormat::avif},
        {"png", {{Option::format, "png"}}, "", std::nullopt, 0, OutputFormat::png},
        {"format in the window's words", {{Option::format, "JPEG"}},
         R"(Format: "JPEG" is not one of jpeg, webp, avif or png.)"},
        {"quality 0", {{Option::quality, "0"}}, R"(Quality: "0" is out of range (1 to 100).)"},
        {"quality 101", {{Option::quality, "101"}}, R"(Quality: "101" is out of range (1 to 100).)"},
        {"negative size limit", {{Option::max_kb, "-5"}},
         R"(Max file size (KB): "-5" is out of range (0 to 1000000).)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OptionTexts options = sample_options();
        for (const auto& [option, text] : c.texts)
            options[option] = text;
        // A row with a message ends here, as there are no parameters to compare. The limits work
        // out as 1 to 8 for each layout side plus a check on the product: 1 x 1 is within range on
        // both sides but gives one cell, and a grid needs two.
        if (!c.failure.empty()) {
            EXPECT_EQ(collect_failure(options), c.failure);
            continue;
        }
        const JobParams params = collect_job_params(options, JobMode::run);
        EXPECT_EQ(params.layout, c.layout);
        EXPECT_EQ(params.margin, c.margin);
        EXPECT_EQ(params.format, c.format);
        EXPECT_EQ(params.quality, c.quality);
        EXPECT_EQ(params.max_kb, c.max_kb);
    }
}

TEST(CollectJobParams, FirstFailureInReadingOrderIsReported)
{
    // Every numeric option is bad; repairing them one by one in reading order
    // must move the report to the next one each time.
    OptionTexts options = sample_options();
    // One-letter texts fail as numbers whatever the option, so the report depends purely on which
    // is read first: requested, per, upscale, gap, startnum, digits.
    options[Option::requested] = "r";
    options[Option::per] = "p";
    options[Option::upscale] = "u";
    options[Option::gap] = "g";
    options[Option::startnum] = "s";
    options[Option::digits] = "d";
    // Non-numeric texts in between never get in the way.
    options[Option::size] = "nonsense";
    options[Option::bg] = "";
    options[Option::prefix] = "???";

    // Only the label is matched, since the full wording is checked by the table of failures. Each
    // repair below leaves the later options bad, so reordering the reads in collect_job_params
    // would break one of these steps.
    EXPECT_THAT(collect_failure(options), HasSubstr("How many grids to try"));
    options[Option::requested] = "100";
    EXPECT_THAT(collect_failure(options), HasSubstr("Images per grid"));
    options[Option::per] = "2";
    EXPECT_THAT(collect_failure(options), HasSubstr("Upscale factor"));
    options[Option::upscale] = "1.0";
    EXPECT_THAT(collect_failure(options), HasSubstr("Cell gap"));
    options[Option::gap] = "0";
    EXPECT_THAT(collect_failure(options), HasSubstr("Start number"));
    options[Option::startnum] = "1";
    EXPECT_THAT(collect_failure(options), HasSubstr("Number digits"));
    options[Option::digits] = "0";
    EXPECT_EQ(collect_failure(options), "(no failure)");
}

// ---------------------------------------------------------------- folder checks

class JobFolders : public ::testing::Test {
protected:
    // Runs anew for each test, giving it a real folder and a real file: "in" is the valid input,
    // and file.txt is a path that exists without being a folder.
    JobFolders()
    {
        std::filesystem::create_directories(temp_ / "in");
        quillmere::testing::write_bytes(temp_ / "file.txt", "x");
    }

    std::string in() const { return path_text(temp_ / "in"); }

    // Goes through collect_job_params instead of filling JobParams by hand, so paths reach the
    // folder check already trimmed. That is why an input with spaces around it is accepted and
    // three spaces count as no output. Starting from a new OptionTexts also leaves the record off,
    // so its checks do not interfere.
    static JobParams params(std::string input, std::string output, JobMode mode)
    {
        OptionTexts options;
        options[Option::input] = std::move(input);
        options[Option::output] = std::move(output);
        return collect_job_params(options, mode);
    }

    // Members are constructed before the constructor's body runs, so the path is ready when the
    // folder and file are created in it.
    TempDir temp_;
};

TEST_F(JobFolders, RunNeedsAnExistingInputAndAnOutputText)
{
    // Blank input gets this plain sentence; a path that was given but is not a folder gets a
    // longer one that quotes it. The two share their beginning but are compared in full.
    const std::string bad_input = "Please select a valid input folder.";
    const std::string no_output = "Please select an output folder.";
    const std::string missing = path_text(temp_ / "missing");
    const std::string file = path_text(temp_ / "file.txt");
    const struct {
        const char* name;
        // An empty message means accepted. The output needs only some text: a path whose parents
        // do not exist yet passes, as does the relative "out". Input is judged first, so when both
        // are bad the user hears about the input.
        std::string input, output, message;
    } cases[] = {
        {"both fine, output not yet created", in(), path_text(temp_ / "new" / "out"), ""},
        {"input with spaces around", "  " + in() + "  ", "out", ""},
        {"empty input", "", "out", bad_input},
        {"blank input", "   ", "out", bad_input},
        {"missing input", missing, "out", "Please select a valid input folder: '" + missing + "' is not a folder."},
        {"input is a file", file, "out", "Please select a valid input folder: '" + file + "' is not a folder."},
        {"empty output", in(), "", no_output},
        {"output of three spaces", in(), "   ", no_output},
        {"missing input reported before empty output", missing, "   ",
         "Please select a valid input folder: '" + missing + "' is not a folder."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(check_job_folders(params(c.input, c.output, JobMode::run)), c.message);
    }
}

TEST_F(JobFolders, ARecordMayNotBeAFolderOrNamedLikeAnImage)
{
    const struct {
        const char* name;
        std::string record, message;
    } cases[] = {
        {"a csv file", path_text(temp_ / "grids.csv"), ""},
        {"a folder", in(), "The list of grids '" + in() + "' is a folder: choose a file name ending in .csv."},
        {"named like a photo", path_text(temp_ / "in" / "a.JPG"),
         "The list of grids '" + path_text(temp_ / "in" / "a.JPG") +
             "' is named like an image: choose a file name ending in .csv."},
        // A later run that reads HEIF files would take it for a photo.
        {"named like a phone photo", path_text(temp_ / "in" / "a.heic"),
         "The list of grids '" + path_text(temp_ / "in" / "a.heic") +
             "' is named like an image: choose a file name ending in .csv."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JobParams run = params(in(), "out", JobMode::run);
        // Set directly on the collected parameters, bypassing the record options, so that the
        // check sees exactly this path. The image test ignores case, as a.JPG shows, and refuses
        // a.heic even though HEIF reading is off in these parameters. Neither image exists on
        // disk, so the name alone decides.
        run.record_path = c.record;
        EXPECT_EQ(check_job_folders(run), c.message);
    }
}

TEST_F(JobFolders, PreviewNeedsOnlyTheInput)
{
    // The same blank outputs that stop a run are accepted here, because a preview saves nothing.
    // The input check stays in force with the same message.
    EXPECT_EQ(check_job_folders(params(in(), "", JobMode::preview)), "");
    EXPECT_EQ(check_job_folders(params(in(), "   ", JobMode::preview)), "");
    EXPECT_EQ(check_job_folders(params(path_text(temp_ / "missing"), "", JobMode::preview)),
              "Please select a valid input folder: '" + path_text(temp_ / "missing") + "' is not a folder.");
}

}  // namespace

namespace {

// A JobParams built without any texts must agree with one collected from untouched options,
// otherwise code that skips the collecting step would run a different job. The numbers are spelled
// out, so changing an initial value means changing it in the option table, in JobParams and here.
TEST(JobParams, DefaultsAreTheInitialValuesOfTheOptionTable)
{
    const JobParams params;
    EXPECT_EQ(params.requested_num_grids, 100);
    EXPECT_EQ(params.images_per_grid, 2);
    EXPECT_EQ(params.upscale_factor, 1.0);
    EXPECT_EQ(params.total_w, 600);
    EXPECT_EQ(params.total_h, 1200);
    EXPECT_EQ(params.gap, 0);
    EXPECT_EQ(params.bg_color, "#000000");
    EXPECT_EQ(params.start_number, 1);
    EXPECT_EQ(params.number_digits, 0);
    EXPECT_FALSE(params.skip_unreadable);
    EXPECT_EQ(params.fit, CellFit::stretch);
    EXPECT_FALSE(params.reading.upright || params.reading.srgb || params.reading.heif);
    // An empty optional stands for no custom layout, the same result as collecting with the layout
    // option off.
    EXPECT_FALSE(params.layout);
    EXPECT_EQ(params.margin, 0);
    EXPECT_EQ(params.format, OutputFormat::jpeg);
    EXPECT_EQ(params.quality, 95);
    EXPECT_EQ(params.max_kb, 0);
}

}  // namespace
