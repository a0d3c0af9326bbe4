// quillmere-batch: the grid engine from a terminal.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "cli/batch_options.h"
#include "cli/batch_run.h"
#include "cli/command_line.h"
#include "engine/estimate/capacity_estimate.h"
#include "engine/files/temporary_files.h"
#include "engine/library/imaging.h"
#include "engine/options/number_reading.h"
#include "settings/settings_file.h"

namespace {

constexpr int kExitUsage = 2;

// Interrupts received. The first asks the job to cancel; the second ends the
// process at once, removing the temporary file of a grid half-written.
std::atomic<int> g_interrupts{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free counter");

extern "C" void on_interrupt(int)
{
    // fetch_add returns the count before this signal: 0 at the first, which is only recorded for
    // run_batch to poll, and 1 or more afterwards. _Exit runs no destructors or exit handlers, so
    // the temporaries must be removed before it.
    if (g_interrupts.fetch_add(1) > 0) {
        quillmere::remove_listed_temporaries();
        std::_Exit(130);
    }
}

void print_error(const std::string& text)
{
    std::fprintf(stderr, "%s\n", text.c_str());
}

std::uint64_t read_seed_option(const std::string& text)
{
    if (const auto seed = quillmere::read_seed(text))
        return *seed;
    throw quillmere::InvalidOptions("Seed: \"" + text + "\" is not a whole number from 0 to " +
                                    std::to_string(std::numeric_limits<std::uint64_t>::max()) + ".");
}

int read_preview_grid_option(const std::string& text)
{
    if (const auto grid = quillmere::read_whole_number(text); grid && *grid >= 1)
        return *grid;
    throw quillmere::InvalidOptions("Preview grid: \"" + text + "\" is not a whole number from 1 up.");
}

// For "2/5" the slash is at 1, so the index is 2 and the count 5. "0/5" and "6/5" fail the range
// test, and a text without a slash goes straight to the throw.
quillmere::Shard read_shard_option(const std::string& text)
{
    constexpr int kMostShards = 10'000;
    const std::size_t slash = text.find('/');
    if (slash != std::string::npos) {
        const auto index = quillmere::read_whole_number(text.substr(0, slash));
        const auto count = quillmere::read_whole_number(text.substr(slash + 1));
        if (index && count && *index >= 1 && *index <= *count && *count <= kMostShards)
            return {*index, *count};
    }
    throw quillmere::InvalidOptions("Shard: \"" + text + "\" is not K/N with 1 <= K <= N <= 10000.");
}

// Prints the answer to stdout and returns the exit status: 0 also when there is no estimate, as
// the label is then asked for with an empty optional, and 1 when a filesystem error is thrown.
int estimate(const quillmere::OptionTexts& texts)
{
    try {
        const auto estimate = quillmere::estimate_grids(texts);
        const auto grids = estimate ? std::optional(estimate->grids) : std::nullopt;
        std::printf("%s\n", quillmere::estimate_label(grids).c_str());
        if (const std::string short_line = quillmere::estimate_short_line(estimate); !short_line.empty())
            std::printf("%s\n", short_line.c_str());
        return 0;
    } catch (const std::filesystem::filesystem_error& error) {
        print_error("Error: Cannot list the watermark folder: " + error.code().message());
        return 1;
    }
}

}  // namespace

// Goes from the cheapest checks to the job itself: arguments, help, estimate, option values,
// folders, then the image library. Bad options or folders end with 2, a failed start of the
// library with 1.
int main(int argc, char** argv)
{
    using namespace quillmere;
    BatchOptions options;
    try {
        options = parse_batch_options(command_line_arguments(argc, argv));
    } catch (const UsageError& error) {
        print_error(std::string("quillmere-batch: ") + error.what() + "\nTry 'quillmere-batch --help'.");
        return kExitUsage;
    }
    if (options.help) {
        std::fputs(batch_usage().c_str(), stdout);
        return 0;
    }
    // Command-line values are laid over the saved ones; without --settings the base is empty and
    // the saved settings are not loaded.
    const OptionTexts texts = options.texts(options.settings ? options_from_settings(load_config()) : OptionTexts{});
    if (options.estimate)
        return estimate(texts);

    const JobMode mode = options.preview_file ? JobMode::preview : JobMode::run;
    JobParams params;
    try {
        params = collect_job_params(texts, mode);
        // Replaces whatever seed collect_job_params left, and only when --seed was given. The
        // catch below also takes what these three readers throw.
        if (options.seed)
            params.seed = read_seed_option(*options.seed);
        if (options.preview_grid)
            params.preview_grid = read_preview_grid_option(*options.preview_grid);
        if (options.shard)
            params.shard = read_shard_option(*options.shard);
    } catch (const InvalidOptions& error) {
        print_error(std::string("Invalid Options: ") + error.what());
        return kExitUsage;
    }
    if (options.record_file)
        params.record_path = *options.record_file;
    if (options.preview_file)
        params.preview_file = *options.preview_file;
    // An empty text means the folders passed. Checking before the image library starts reports a
    // wrong folder without that work.
    if (const std::string problem = check_job_folders(params); !problem.empty()) {
        print_error("Error: " + problem);
        return kExitUsage;
    }

    try {
        init_imaging(argv[0]);
    } catch (const std::exception& error) {
        print_error(std::string("Error: ") + error.what());
        return 1;
    }
    // Installed just before the job, because on_interrupt only counts the first signal and
    // run_batch is what acts on the count; set earlier, a first Ctrl+C would have no effect until
    // then.
    std::signal(SIGINT, on_interrupt);
    std::signal(SIGTERM, on_interrupt);
    return run_batch(std::move(params), g_interrupts);
}
