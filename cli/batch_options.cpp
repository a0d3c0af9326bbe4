/*
 * Turns command-line words into an ordered list of option and text pairs plus a few fields of the
 * command's own, and builds the help text from the same option table that the parser looks names
 * up in. Parsing checks the shape of the arguments and which options go together; apart from the
 * canvas size and the layout's form, values stay as typed until they are read elsewhere. Order
 * carries meaning: the pairs are laid one by one over a base set of texts, so a later pair
 * replaces an earlier one for the same option.
 */
#include "cli/batch_options.h"

#include <string_view>

#include "engine/options/number_reading.h"
#include "engine/text/human_int.h"

namespace quillmere {

namespace {

constexpr std::string_view kUsageHead = "Usage: quillmere-batch";
constexpr std::size_t kUsageWidth = 80;
// Descriptions start after 21 characters. The line breaks inside the descriptions of kExtraOptions
// are followed by spaces typed by hand to match, so a new value here means changing those too.
constexpr std::size_t kHelpColumn = 21;

// A flag that is on unless turned off: the command line also takes "--no-name".
bool is_on_by_default(const OptionRow& row) { return row.kind == OptionKind::flag && row.initial == kFlagOn; }

// "--name VALUE" as the usage text shows an option.
std::string option_with_value(std::string_view name, std::string_view placeholder)
{
    return "--" + std::string(name) + (placeholder.empty() ? "" : " " + std::string(placeholder));
}

// One line of the option list: the option, then its description from kHelpColumn on.
std::string help_line(const std::string& option, std::string_view description)
{
    std::string line = "  " + option;
    // Pads to the column, or puts in a single space when the option already reaches it: "  --seed
    // N" is 10 characters and gets 11 spaces, while a long option shifts its own description
    // instead of running into it.
    line += line.size() < kHelpColumn ? std::string(kHelpColumn - line.size(), ' ') : std::string(" ");
    return line + std::string(description) + "\n";
}

// The options that are no job option, or that set job options their own way,
// after the job options in the usage text.
struct ExtraOption {
    std::string_view name;
    std::string_view placeholder;
    std::string_view description;
};

constexpr ExtraOption kExtraOptions[] = {
    {"layout", "CxR", "columns x rows, each 1 to 8, instead of --per (3x3, 1x3);\n"
                      "                     the later of --layout and --per counts"},
    {"record", "FILE.csv", "write the list of the saved grids, and the seed, to FILE.csv"},
    {"seed", "N", "shuffle by seed N (0 to 18446744073709551615), to repeat a run"},
    {"shard", "K/N", "make only every N-th grid of the plan, from the K-th (needs --seed)"},
    {"preview", "FILE.png", "make only the first grid and write it to FILE.png"},
    {"preview-grid", "K", "with --preview: make grid K of the plan instead (1 is the first)"},
    {"estimate", "", "print how many grids the folders allow, and stop"},
    {"settings", "", "start from the values the window saved last; options\n"
                     "                     given here override them (the file is never written)"},
};

std::string make_usage()
{
    // The synopsis, wrapped under its first option: the input folder is
    // needed, everything else may be left out.
    std::vector<std::string> synopsis;
    for (const OptionRow& row : kOptions) {
        if (!row.on_command_line)
            continue;
        const std::string option = is_on_by_default(row) ? "--[no-]" + command_line_name(row)
                                                         : option_with_value(command_line_name(row), row.placeholder);
        synopsis.push_back(row.option == Option::input ? option : "[" + option + "]");
    }
    for (const ExtraOption& extra : kExtraOptions)
        synopsis.push_back("[" + option_with_value(extra.name, extra.placeholder) + "]");
    std::string usage(kUsageHead);
    std::size_t line_length = usage.size();
    for (const std::string& item : synopsis) {
        // The 1 is the space before the item. A continuation line starts with 22 spaces, the
        // length of kUsageHead, so the items line up below the first; an item is not split, even
        // if it is wider than the line.
        if (line_length + 1 + item.size() > kUsageWidth) {
            usage += "\n" + std::string(kUsageHead.size(), ' ');
            line_length = kUsageHead.size();
        }
        usage += " " + item;
        line_length += 1 + item.size();
    }
    usage +=
        "\n\n"
        "Makes grid images from every folder of the input tree and saves them as\n"
        "numbered files (JPEG, or as --format says) below OUTPUT/<input folder name>,\n"
        "mirroring the tree.\n"
        "\n";
    for (const OptionRow& row : kOptions) {
        if (!row.on_command_line)
            continue;
        std::string description(row.description);
        if (row.range.bounded())
            description += ", " + human_int(row.range.least) + " to " + human_int(row.range.most);
        // Flags get no default here, as their initial value is only an on or off marker; one that
        // starts on gets a --no- line of its own below instead.
        if (!row.initial.empty() && row.kind != OptionKind::flag)
            description += " (default " + std::string(row.initial) + ")";
        usage += help_line(option_with_value(command_line_name(row), row.placeholder), description);
        if (is_on_by_default(row))
            usage += help_line("--no-" + command_line_name(row), "turn --" + command_line_name(row) + " off");
    }
    for (const ExtraOption& extra : kExtraOptions)
        usage += help_line(option_with_value(extra.name, extra.placeholder), extra.description);
    usage += help_line("--help", "print this text");
    usage += "\nExit status: 0 done, 1 the job failed, 2 bad options or folders, 3 done with grids\n"
             "skipped (--skip-unreadable), 130 cancelled.\n";
    return usage;
}

// The job options that "--layout CxR" sets: the custom layout on, and its
// columns and rows as typed, read later like the window's spin boxes.
void add_layout(BatchOptions& options, const std::string& value)
{
    // Splits at the first x in either case: "3x4" gives position 1, so columns "3" and rows "4".
    // "x4" and "3x" are refused for an empty side, but whether the sides are numbers in range is
    // left to the later reading.
    const auto times = value.find_first_of("xX");
    if (times == std::string::npos || times == 0 || times + 1 == value.size())
        throw UsageError("--layout takes columns x rows, such as 3x3, not '" + value + "'");
    options.values.emplace_back(Option::layout, std::string(kFlagOn));
    options.values.emplace_back(Option::layout_columns, value.substr(0, times));
    options.values.emplace_back(Option::layout_rows, value.substr(times + 1));
}

}  // namespace

const std::string& batch_usage()
{
    static const std::string usage = make_usage();
    return usage;
}

OptionTexts BatchOptions::texts(OptionTexts base) const
{
    // Walks the values in the order given, so the last of a repeated option stands, and options
    // that were not given keep what `base` holds.
    for (const auto& [option, value] : values)
        base[option] = value;
    return base;
}

BatchOptions parse_batch_options(const std::vector<std::string>& arguments)
{
    BatchOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A bare "--" has size 2 and is refused here like a word without the dashes; there is no
        // end-of-options marker.
        if (argument.rfind("--", 0) != 0 || argument.size() == 2)
            throw UsageError("unexpected argument '" + argument + "'");
        const auto equals = argument.find('=');
        // For "--seed=5" equals is 6, so the name is the 4 characters after the dashes; without
        // "=" it is the whole rest.
        const std::string name = argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        const bool inline_value = equals != std::string::npos;

        const OptionRow* row = find_command_line_option(name);
        // The --no- form counts only for a flag that starts on. For another option the pointer is
        // cleared again, so the name ends in the unknown option error unless the table has it
        // under its full spelling.
        const OptionRow* turned_off = name.rfind("no-", 0) == 0 ? find_command_line_option(name.substr(3)) : nullptr;
        if (turned_off && !is_on_by_default(*turned_off))
            turned_off = nullptr;
        const bool flag = row && row->kind == OptionKind::flag;
        if (flag || turned_off || name == "help" || name == "estimate" || name == "settings") {
            if (inline_value)
                throw UsageError("option '--" + name + "' takes no value");
            if (turned_off)
                options.values.emplace_back(turned_off->option, std::string(kFlagOff));
            else if (flag)
                options.values.emplace_back(row->option, std::string(kFlagOn));
            else
                (name == "help" ? options.help : name == "estimate" ? options.estimate : options.settings) = true;
            continue;
        }
        const bool layout = name == "layout";
        // Points at the field to fill, so the value is read in one place for all five; null means
        // the name is none of them. A repeated option overwrites its earlier value.
        std::optional<std::string>* extra = name == "preview"        ? &options.preview_file
                                            : name == "preview-grid" ? &options.preview_grid
                                            : name == "record"       ? &options.record_file
                                            : name == "seed"         ? &options.seed
                                            : name == "shard"        ? &options.shard
                                                                     : nullptr;
        if (!row && !extra && !layout)
            throw UsageError("unknown option '--" + name + "'");
        std::string value;
        if (inline_value) {
            value = argument.substr(equals + 1);
        } else {
            if (i + 1 == arguments.size())
                throw UsageError("option '--" + name + "' needs a value");
            value = arguments[++i];
        }
        if (row && row->option == Option::size && !read_canvas_size(value))
            throw UsageError("--size takes width x height in pixels, such as 1080x1920, not '" + value + "'");
        // Pushed with each --per, so it also beats a layout switched on by saved settings. After
        // "--layout 3x3 --per 5" the columns and rows are still stored, but the layout flag is
        // off.
        if (row && row->option == Option::per)
            options.values.emplace_back(Option::layout, std::string(kFlagOff));  // the last of the two counts
        if (row)
            options.values.emplace_back(row->option, std::move(value));
        else if (layout)
            add_layout(options, value);
        else
            *extra = std::move(value);
    }
    // These checks wait until all arguments are read, so they hold whatever order the options came
    // in.
    if (options.preview_grid && !options.preview_file)
        throw UsageError("--preview-grid chooses the grid of a --preview; give --preview FILE.png too");
    if (options.estimate && options.preview_file)
        throw UsageError("--estimate and --preview cannot be used together");
    if (options.record_file && (options.preview_file || options.estimate))
        throw UsageError("--record lists the grids of a run; it cannot be used with --preview or --estimate");
    if (options.shard && (options.preview_file || options.estimate))
        throw UsageError("--shard splits the grids of a run; it cannot be used with --preview or --estimate");
    if (options.shard && !options.seed)
        throw UsageError("--shard needs --seed N: every shard must plan the same shuffle");
    return options;
}

}  // namespace quillmere
