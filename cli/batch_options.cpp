#include "cli/batch_options.h"

#include <algorithm>

namespace quillmere {

const char* const kBatchUsage =
    "Usage: quillmere-batch --input DIR [--output DIR] [--watermark DIR]\n"
    "                       [--requested N] [--per N] [--size WxH] [--upscale F]\n"
    "                       [--gap N] [--bg COLOR] [--prefix TEXT] [--startnum N]\n"
    "                       [--preview FILE.png] [--estimate] [--settings]\n"
    "\n"
    "Makes grid images from every folder of the input tree and saves them as\n"
    "numbered JPEG files below OUTPUT/<input folder name>, mirroring the tree.\n"
    "\n"
    "  --input DIR        folder whose whole tree is scanned for images\n"
    "  --output DIR       output root (needed unless --preview or --estimate)\n"
    "  --watermark DIR    watermark folder: every grid gets a watermark of its own\n"
    "  --requested N      most grids to make from any one folder (default 100)\n"
    "  --per N            images per grid: 2, 4, 6 or 8 (default 2)\n"
    "  --size WxH         canvas size in pixels (default 600x1200)\n"
    "  --upscale F        factor applied to the finished grid (default 1.0)\n"
    "  --gap N            pixels between cells (default 0)\n"
    "  --bg COLOR         background color: #rgb, #rrggbb or a name (default #000000)\n"
    "  --prefix TEXT      file-name prefix, turned into a slug (default none)\n"
    "  --startnum N       number of the first saved file (default 1)\n"
    "  --preview FILE.png make only the first grid and write it to FILE.png\n"
    "  --estimate         print how many grids the folders allow, and stop\n"
    "  --settings         start from the values the window saved last; options\n"
    "                     given here override them (the file is never written)\n"
    "  --help             print this text\n"
    "\n"
    "Exit status: 0 done, 1 the job failed, 2 bad options or folders, 130 cancelled.\n";

namespace {

// The option field an option name sets, or nullptr for a name that is no value option.
std::string OptionTexts::*value_member(const std::string& name)
{
    static constexpr std::pair<std::string_view, std::string OptionTexts::*> members[] = {
        {"input", &OptionTexts::input},         {"output", &OptionTexts::output}, {"watermark", &OptionTexts::watermark},
        {"requested", &OptionTexts::requested}, {"per", &OptionTexts::per},       {"size", &OptionTexts::size},
        {"upscale", &OptionTexts::upscale},     {"gap", &OptionTexts::gap},       {"bg", &OptionTexts::bg},
        {"prefix", &OptionTexts::prefix},       {"startnum", &OptionTexts::startnum},
    };
    const auto* found = std::find_if(std::begin(members), std::end(members),
                                     [&](const auto& member) { return member.first == name; });
    return found == std::end(members) ? nullptr : found->second;
}

}  // namespace

OptionTexts BatchOptions::texts(OptionTexts base) const
{
    for (const auto& [name, value] : values)
        base.*value_member(name) = value;
    return base;
}

BatchOptions parse_batch_options(const std::vector<std::string>& arguments)
{
    BatchOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument.rfind("--", 0) != 0 || argument.size() == 2)
            throw UsageError("unexpected argument '" + argument + "'");
        const auto equals = argument.find('=');
        const std::string name = argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        const bool inline_value = equals != std::string::npos;

        if (name == "help" || name == "estimate" || name == "settings") {
            if (inline_value)
                throw UsageError("option '--" + name + "' takes no value");
            (name == "help" ? options.help : name == "estimate" ? options.estimate : options.settings) = true;
            continue;
        }

        const bool is_value = value_member(name) != nullptr;
        if (!is_value && name != "preview")
            throw UsageError("unknown option '--" + name + "'");
        std::string value;
        if (inline_value) {
            value = argument.substr(equals + 1);
        } else {
            if (i + 1 == arguments.size())
                throw UsageError("option '--" + name + "' needs a value");
            value = arguments[++i];
        }
        if (is_value)
            options.values.emplace_back(name, std::move(value));
        else
            options.preview_file = std::move(value);
    }
    if (options.estimate && options.preview_file)
        throw UsageError("--estimate and --preview cannot be used together");
    return options;
}

}  // namespace quillmere
