#include "engine/options/option_texts.h"

#include <algorithm>
#include <filesystem>

#include "engine/files/paths.h"
#include "engine/options/number_reading.h"
#include "engine/text/slugify.h"
#include "engine/text/unicode.h"

namespace quillmere {

namespace {

int whole_number(const std::string& text, const char* label)
{
    if (auto value = read_whole_number(text))
        return *value;
    throw InvalidOptions(std::string(label) + ": \"" + text + "\" is not a whole number.");
}

double decimal(const std::string& text, const char* label)
{
    if (auto value = read_decimal(text))
        return *value;
    throw InvalidOptions(std::string(label) + ": \"" + text + "\" is not a number.");
}

std::string trimmed(const std::string& text)
{
    return std::string(trim_unicode_whitespace(text));
}

}  // namespace

JobParams collect_job_params(const OptionTexts& options, JobMode mode)
{
    JobParams params;
    params.requested_num_grids = whole_number(options.requested, "How many grids to try");
    params.images_per_grid = whole_number(options.per, "Images per grid");
    params.upscale_factor = decimal(options.upscale, "Upscale factor");
    params.gap = whole_number(options.gap, "Cell gap (px)");
    params.bg_color = trimmed(options.bg);
    if (params.bg_color.empty())
        params.bg_color = "#000000";
    const CanvasSize canvas = parse_canvas_size(options.size);
    params.total_w = canvas.width;
    params.total_h = canvas.height;
    params.prefix_slug = slugify(options.prefix);
    params.start_number = std::max(1, whole_number(options.startnum, "Start number"));
    params.input_path = trimmed(options.input);
    params.output_path = trimmed(options.output);
    params.watermark_path = trimmed(options.watermark);
    params.mode = mode;
    return params;
}

std::string check_job_folders(const JobParams& params)
{
    std::error_code error;
    if (params.input_path.empty() || !std::filesystem::is_directory(path_from_text(params.input_path), error))
        return "Please select a valid input folder.";
    if (params.mode == JobMode::run && params.output_path.empty())
        return "Please select an output folder.";
    return {};
}

}  // namespace quillmere
