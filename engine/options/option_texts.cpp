#include "engine/options/option_texts.h"

#include <optional>
#include <filesystem>

#include "engine/files/image_files.h"
#include "engine/files/paths.h"
#include "engine/job/output_root.h"
#include "engine/options/number_reading.h"
#include "engine/text/slugify.h"
#include "engine/text/unicode.h"

namespace quillmere {

namespace {

constexpr int kMaxNumberDigits = 6;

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

// The position of the option's text among its row's choices.
std::size_t choice_index(const OptionTexts& options, Option option)
{
    const OptionRow& row = option_row(option);
    if (const OptionChoice* choice = find_choice(row, trim_unicode_whitespace(options[option])))
        return static_cast<std::size_t>(choice - row.choices.data());
    refuse(options, option, "is not one of " + choice_values_text(row) + ".");
}

static_assert(kCellFitChoices[static_cast<std::size_t>(CellFit::fill_smart)].value == "fill-smart" &&
                  kCellFitChoices.size() == static_cast<std::size_t>(CellFit::fit) + 1,
              "the cell fit choices follow CellFit");

}  // namespace

bool is_flag_on(const OptionTexts& options, Option option)
{
    return trim_unicode_whitespace(options[option]) == kFlagOn;
}

JobParams collect_job_params(const OptionTexts& options, JobMode mode)
{
    JobParams params;
    params.requested_num_grids = whole_number(options, Option::requested);
    params.images_per_grid = whole_number(options, Option::per);
    params.upscale_factor = decimal(options, Option::upscale);
    params.gap = whole_number(options, Option::gap);
    params.bg_color = trimmed(options[Option::bg]);
    if (params.bg_color.empty())
        params.bg_color = option_row(Option::bg).initial;
    const CanvasSize canvas = parse_canvas_size(options[Option::size]);
    params.total_w = canvas.width;
    params.total_h = canvas.height;
    params.prefix_slug = slugify(options[Option::prefix]);
    // Any start number below 1 becomes 1, however far below.
    const std::optional<int> start = read_whole_number_saturated(options[Option::startnum]);
    params.start_number = start && *start < 1 ? 1 : whole_number(options, Option::startnum);
    params.number_digits = whole_number(options, Option::digits);
    if (params.number_digits < 0 || params.number_digits > kMaxNumberDigits)
        refuse(options, Option::digits, "is out of range (0 to " + std::to_string(kMaxNumberDigits) + ").");
    params.input_path = trimmed(options[Option::input]);
    params.output_path = trimmed(options[Option::output]);
    params.watermark_path = trimmed(options[Option::watermark]);
    params.mode = mode;
    params.skip_unreadable = is_flag_on(options, Option::skip_unreadable);
    params.fit = static_cast<CellFit>(choice_index(options, Option::fit));
    params.reading = {is_flag_on(options, Option::upright), is_flag_on(options, Option::srgb),
                      is_flag_on(options, Option::heif)};
    if (mode == JobMode::run && is_flag_on(options, Option::record))
        params.record_path = path_text(output_root(params) / "grids.csv");
    return params;
}

std::string check_job_folders(const JobParams& params)
{
    std::error_code error;
    if (params.input_path.empty() || !std::filesystem::is_directory(path_from_text(params.input_path), error))
        return "Please select a valid input folder.";
    if (params.mode == JobMode::run && params.output_path.empty())
        return "Please select an output folder.";
    if (!params.record_path.empty()) {
        const std::filesystem::path record = path_from_text(params.record_path);
        if (std::filesystem::is_directory(record, error))
            return "The list of grids '" + params.record_path + "' is a folder: choose a file name ending in .csv.";
        // Any image name, whether or not this job reads HEIF files: a later
        // job that does would take the record for a photo.
        if (has_image_extension(record.filename().native(), ImageKinds::with_heif))
            return "The list of grids '" + params.record_path +
                   "' is named like an image: choose a file name ending in .csv.";
    }
    return {};
}

}  // namespace quillmere
