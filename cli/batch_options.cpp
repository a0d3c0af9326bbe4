#include "cli/batch_options.h"

#include <algorithm>

namespace quillmere {

const char* const kBatchUsage =
    "Usage: quillmere-batch --input DIR [--output DIR] [--watermark DIR]\n"
    "                       [--requested N] [--per N] [--size WxH] [--upscale F]\n"
    "                       [--gap N] [--bg COLOR] [--prefix TEXT] [--startnum N]\n"
    "                       [--preview FILE.png] [--estimate]\n"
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
    "  --help             print this text\n"
    "\n"
    "Exit status: 0 done, 1 the job failed, 2 bad options or folders, 130 cancelled.\n";

namespace {

std::string* value_slot(BatchOptions& options, const std::string& name)
{
    OptionTexts& t = options.texts;
    const std::pair<const char*, std::string*> slots[] = {
        {"input", &t.input},     {"output", &t.output}, {"watermark", &t.watermark}, {"requested", &t.requested},
        {"per", &t.per},         {"size", &t.size},     {"upscale", &t.upscale},     {"gap", &t.gap},
        {"bg", &t.bg},           {"prefix", &t.prefix}, {"startnum", &t.startnum},
    };
    const auto* found = std::find_if(std::begin(slots), std::end(slots), [&](const auto& slot) { return name == slot.first; });
    return found == std::end(slots) ? nullptr : found->second;
}

}  // namespace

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

        if (name == "help" || name == "estimate") {
            if (inline_value)
                throw UsageError("option '--" + name + "' takes no value");
            (name == "help" ? options.help : options.estimate) = true;
            continue;
        }

        std::string* slot = value_slot(options, name);
        if (!slot && name != "preview")
            throw UsageError("unknown option '--" + name + "'");
        std::string value;
        if (inline_value) {
            value = argument.substr(equals + 1);
        } else {
            if (i + 1 == arguments.size())
                throw UsageError("option '--" + name + "' needs a value");
            value = arguments[++i];
        }
        if (slot)
            *slot = std::move(value);
        else
            options.preview_file = std::move(value);
    }
    if (options.estimate && options.preview_file)
        throw UsageError("--estimate and --preview cannot be used together");
    return options;
}

}  // namespace quillmere
