/*
 * Turns a front end's option texts into a job record and refuses unusable ones with
 * InvalidOptions. collect_job_params() drives it: small readers each take one option, trim or
 * parse its text, consult its row for the range, choices or initial text, and call refuse() for a
 * bad one. The first failure ends the collecting, so the reading order decides which message the
 * user sees. check_job_folders() is a second step on the finished record: it looks at the disk and
 * reports by returned text instead of throwing.
 */
#include "engine/options/option_texts.h"

#include <optional>
#include <filesystem>

#include "engine/files/image_files.h"
#include "engine/files/output_place.h"
#include "engine/files/paths.h"
#include "engine/job/output_root.h"
#include "engine/options/number_reading.h"
#include "engine/text/slugify.h"
#include "engine/text/unicode.h"

namespace quillmere {

namespace {

// Quotes the text untrimmed, as the user typed it. Being [[noreturn]], it lets the readers below
// end on a call to it without returning a value.
[[noreturn]] void refuse(const OptionTexts& options, Option option, const std::string& why)
{
    const OptionRow& row = option_row(option);
    throw InvalidOptions(std::string(row.label) + ": \"" + options[option] + "\" " + std::string(why));
}

int whole_number(const OptionTexts& options, Option option)
{
    const std::string& text = options[option];
    if (auto value = read_whole_number(text))
        return *value;
    // The saturating reader tells the two failures apart: "99999999999" is a whole number too
    // large for an int, so it is out of range, while "abc" fails both readers.
    refuse(options, option, read_whole_number_saturated(text) ? "is out of range." : "is not a whole number.");
}

double decimal(const OptionTexts& options, Option option)
{
    const std::string& text = options[option];
    if (auto value = read_decimal(text))
        return *value;
    refuse(options, option, is_decimal_out_of_range(text) ? "is out of range." : "is not a number.");
}

std::string trimmed(const std::string& text)
{
    return std::string(trim_unicode_whitespace(text));
}

// The choice the option's text names among its row's choices.
const OptionChoice& chosen(const OptionTexts& options, Option option)
{
    const OptionRow& row = option_row(option);
    if (const OptionChoice* choice = find_choice(row, trim_unicode_whitespace(options[option])))
        return *choice;
    refuse(options, option, "is not one of " + choice_values_text(row) + ".");
}

// The option's choice as the value of `Enum` whose order `all` follows.
template <typename Enum, std::size_t N>
Enum chosen_as(const OptionTexts& options, Option option, const std::array<OptionChoice, N>& all)
{
    // The position in the array is the enum value: the third choice gives 2. The row's choices
    // must be the array `all` itself, since subtracting pointers into different arrays is
    // undefined.
    return static_cast<Enum>(&chosen(options, option) - all.data());
}

// A whole number within the option's range.
int whole_number_within(const OptionTexts& options, Option option)
{
    const int value = whole_number(options, option);
    const NumberRange range = option_row(option).range;
    // Both ends are allowed: with a range of 0 to 6, "6" passes and "7" is refused.
    if (value < range.least || value > range.most)
        refuse(options, option,
               "is out of range (" + std::to_string(range.least) + " to " + std::to_string(range.most) + ").");
    return value;
}

// A text option, trimmed; its initial text when blank.
std::string trimmed_or_initial(const OptionTexts& options, Option option)
{
    std::string text = trimmed(options[option]);
    return text.empty() ? std::string(option_row(option).initial) : text;
}

ImageMarkStyle image_mark_style(const OptionTexts& options)
{
    ImageMarkStyle style;
    style.place = chosen_as<MarkPlace>(options, Option::mark_place, kMarkPlaceChoices);
    style.size = whole_number_within(options, Option::mark_size);
    style.margin = whole_number_within(options, Option::mark_margin);
    style.opacity = whole_number_within(options, Option::mark_opacity);
    style.on = chosen_as<MarkOn>(options, Option::mark_on, kMarkOnChoices);
    return style;
}

TextMarkStyle text_mark_style(const OptionTexts& options)
{
    TextMarkStyle style;
    const std::string& text = options[Option::mark_text];
    // Only the test for blank trims: " Hi " is kept with its spaces, and a blank text leaves the
    // style's default in place.
    if (!trim_unicode_whitespace(text).empty())
        style.text = text;
    style.place = chosen_as<MarkPlace>(options, Option::text_place, kMarkPlaceChoices);
    style.size = whole_number_within(options, Option::text_size);
    style.color = trimmed_or_initial(options, Option::text_color);
    style.opacity = whole_number_within(options, Option::text_opacity);
    style.font = trimmed_or_initial(options, Option::text_font);
    style.outline = is_flag_on(options, Option::text_outline);
    return style;
}

// chosen_as() casts a choice's position straight to the enum, so a new format needs the same place
// in both lists, or users would get another format than they picked.
static_assert(kFormatChoices[static_cast<std::size_t>(OutputFormat::avif)].value == "avif" &&
                  kFormatChoices.size() == kFormatExtensions.size(),
              "the format choices follow OutputFormat");

// The count is compared with the number of CellFit::fit plus one, so `fit` has to stay the last
// enumerator; one added after it needs this check changed too.
static_assert(kCellFitChoices[static_cast<std::size_t>(CellFit::fill_smart)].value == "fill-smart" &&
                  kCellFitChoices.size() == static_cast<std::size_t>(CellFit::fit) + 1,
              "the cell fit choices follow CellFit");

}  // namespace

bool is_flag_on(const OptionTexts& options, Option option)
{
    return trim_unicode_whitespace(options[option]) == kFlagOn;
}

std::optional<Layout> custom_layout(const OptionTexts& options)
{
    // With the flag off, the column and row texts are not read at all, so a bad text left there
    // does not stop the job.
    if (!is_flag_on(options, Option::layout))
        return std::nullopt;
    const Layout layout{whole_number_within(options, Option::layout_columns),
                        whole_number_within(options, Option::layout_rows)};
    // Each side may be within its own range while the pair is still unusable, as with 1 x 1, so
    // the layout is checked as a whole.
    if (!is_usable_layout(layout))
        throw InvalidOptions("Custom layout 1 x 1 has one cell: a grid needs at least two.");
    return layout;
}

JobParams collect_job_params(const OptionTexts& options, JobMode mode)
{
    JobParams params;
    // No range is applied to this number, nor to the images per grid, upscale factor or gap: "-5"
    // reads as a gap of -5 here.
    params.requested_num_grids = whole_number(options, Option::requested);
    params.images_per_grid = whole_number(options, Option::per);
    params.upscale_factor = decimal(options, Option::upscale);
    params.gap = whole_number(options, Option::gap);
    params.bg_color = trimmed_or_initial(options, Option::bg);
    // Unlike the numbers around it, a bad size does not stop the job: "800xabc" gives 600 x 1200.
    const CanvasSize canvas = parse_canvas_size(options[Option::size]);
    params.total_w = canvas.width;
    params.total_h = canvas.height;
    params.prefix_slug = slugify(options[Option::prefix]);
    // Any start number below 1 becomes 1, however far below.
    const std::optional<int> start = read_whole_number_saturated(options[Option::startnum]);
    // "-99999999999" saturates to INT_MIN and becomes 1. Too large a number saturates to INT_MAX,
    // is not below 1, and so goes on to whole_number(), which refuses it as out of range; a text
    // that is no number is refused there too.
    params.start_number = start && *start < 1 ? 1 : whole_number(options, Option::startnum);
    params.number_digits = whole_number_within(options, Option::digits);
    params.input_path = trimmed(options[Option::input]);
    params.output_path = trimmed(options[Option::output]);
    params.watermark_path = trimmed(options[Option::watermark]);
    params.mode = mode;
    params.skip_unreadable = is_flag_on(options, Option::skip_unreadable);
    params.fit = chosen_as<CellFit>(options, Option::fit, kCellFitChoices);
    params.reading = {is_flag_on(options, Option::upright), is_flag_on(options, Option::srgb),
                      is_flag_on(options, Option::heif)};
    params.prefix_text = options[Option::prefix];
    params.mark = image_mark_style(options);
    params.text_mark = text_mark_style(options);
    params.layout = custom_layout(options);
    params.margin = whole_number_within(options, Option::margin);
    params.format = chosen_as<OutputFormat>(options, Option::format, kFormatChoices);
    params.quality = whole_number_within(options, Option::quality);
    params.max_kb = whole_number_within(options, Option::max_kb);
    params.existing = chosen_as<ExistingGrids>(options, Option::existing, kExistingChoices);
    params.mark_use = chosen_as<MarkUse>(options, Option::mark_use, kMarkUseChoices);
    // output_root() works from the record itself, so this has to come after the fields above are
    // filled, the trimmed output folder among them.
    if (mode == JobMode::run && is_flag_on(options, Option::record))
        params.record_path = path_text(output_root(params) / "grids.csv");
    return params;
}

std::string check_job_folders(const JobParams& params)
{
    std::error_code error;
    if (params.input_path.empty())
        return "Please select a valid input folder.";
    // With the error_code overload a path that cannot be examined counts as no folder, giving this
    // message rather than an exception.
    if (!std::filesystem::is_directory(path_from_text(params.input_path), error))
        return "Please select a valid input folder: '" + params.input_path + "' is not a folder.";
    if (params.mode == JobMode::run && params.output_path.empty())
        return "Please select an output folder.";
    // An empty path means that no record is kept, so there is nothing to check.
    if (!params.record_path.empty()) {
        const std::filesystem::path record = path_from_text(params.record_path);
        // A value is the phrase that completes the message after "is"; no value lets the path
        // pass.
        if (const std::optional<std::string> kind = unwritable_kind(file_behind_links(record)))
            return "The list of grids '" + params.record_path + "' is " + *kind +
                   ": choose a file name ending in .csv.";
        // Any image name, whether or not this job reads HEIF files: a later
        // job that does would take the record for a photo.
        if (has_image_extension(record.filename().native(), ImageKinds::with_heif))
            return "The list of grids '" + params.record_path +
                   "' is named like an image: choose a file name ending in .csv.";
    }
    // collect_job_params() does not set preview_file, so a caller that wants a preview has to fill
    // it in before this check.
    if (!params.preview_file.empty()) {
        if (const std::optional<std::string> kind = unwritable_kind(file_behind_links(path_from_text(params.preview_file))))
            return "The preview file '" + params.preview_file + "' is " + *kind + ": choose a file name ending in .png.";
    }
    return {};
}

}  // namespace quillmere
