#include "engine/plan/plan_checks.h"

#include <limits>
#include <stdexcept>
#include <string>

#include "engine/files/paths.h"
#include "engine/options/option_texts.h"

namespace quillmere {

namespace {

void check_numbers(const JobPlan& plan)
{
    const long long first = plan.folders.front().grids.front().number;
    const long long last = plan.folders.back().grids.back().number;
    constexpr long long kLargest = std::numeric_limits<int>::max();
    if (last > kLargest)
        throw InvalidOptions("File numbers from " + std::to_string(first) + " to " + std::to_string(last) +
                             " go past the largest file number, " + std::to_string(kLargest) +
                             ": choose a smaller start number.");
}

void check_output_folders(const JobPlan& plan)
{
    for (const PlannedFolder& folder : plan.folders) {
        const std::optional<FileIdentity> identity = file_identity(folder.output_folder);
        if (!identity)
            continue;
        if (const auto input = plan.input_folders.find(*identity); input != plan.input_folders.end())
            throw PlanRefused("Output folder '" + path_text(folder.output_folder) + "' is the photo folder '" +
                              path_text(input->second) + "': choose an output folder outside the photos.");
    }
}

using ExistingTargets = std::map<FileIdentity, const std::filesystem::path*>;

void refuse_targets_that_are_read(const ExistingTargets& existing_targets, const JobPlan& plan,
                                  const WatermarkPools& pools)
{
    if (existing_targets.empty())
        return;
    const auto refuse_if_target = [&](const std::filesystem::path& read, const char* what, const char* where) {
        const std::optional<FileIdentity> identity = file_identity(read);
        if (!identity)
            return;
        if (const auto target = existing_targets.find(*identity); target != existing_targets.end())
            throw PlanRefused("Output file '" + path_text(*target->second) + "' would replace the " + what + " '" +
                              path_text(read) + "': choose an output folder outside the " + where + ".");
    };
    for (const PlannedFolder& folder : plan.folders) {
        for (const auto& image : folder.images)
            refuse_if_target(image, "photo", "photos");
    }
    for (const auto& mark : pools.top_level_images)
        refuse_if_target(mark, "watermark", "watermark folder");
    for (const auto& [key, marks] : pools.subfolder_map) {
        for (const auto& mark : marks)
            refuse_if_target(mark, "watermark", "watermark folder");
    }
}

void check_targets(const JobPlan& plan, const WatermarkPools& pools)
{
    // Targets that exist already are few (none on a first run), so only they
    // make the sources worth a status query.
    ExistingTargets existing_targets;
    for (const PlannedFolder& folder : plan.folders) {
        for (const GridTask& task : folder.grids) {
            if (const std::optional<FileIdentity> identity = file_identity(task.target))
                existing_targets.emplace(*identity, &task.target);
        }
    }
    refuse_targets_that_are_read(existing_targets, plan, pools);
}

}  // namespace

void check_moved_target(const std::filesystem::path& target, const JobPlan& plan, const WatermarkPools& pools)
{
    if (const std::optional<FileIdentity> identity = file_identity(target))
        refuse_targets_that_are_read({{*identity, &target}}, plan, pools);
}

void check_watermark_folder(const std::string& watermark_path)
{
    if (watermark_path.empty())
        return;
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path_from_text(watermark_path), error);
    if (status.type() == std::filesystem::file_type::not_found)
        throw InvalidOptions("Watermark folder '" + watermark_path + "' does not exist.");
    if (!error && status.type() != std::filesystem::file_type::directory)
        throw InvalidOptions("Watermark folder '" + watermark_path + "' is not a folder.");
}

void check_plan(const JobPlan& plan, const JobParams& params, const WatermarkPools& pools)
{
    if (params.mode == JobMode::preview || plan.folders.empty())
        return;
    check_numbers(plan);
    check_output_folders(plan);
    check_targets(plan, pools);
}

}  // namespace quillmere
