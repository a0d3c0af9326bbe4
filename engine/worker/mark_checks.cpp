/*
 * Tests both kinds of mark against a finished plan without making a grid. Image marks are opened
 * one by one and their places worked out, and a problem ends the job by exception. Text marks are
 * measured per folder, and text without ink only yields a warning. Both passes remember what they
 * have measured, so the cost follows the distinct marks and texts, not the number of grids.
 */
#include "engine/worker/mark_checks.h"

#include <algorithm>
#include <map>
#include <set>

#include "engine/decode/decode.h"
#include "engine/files/paths.h"
#include "engine/grid/text_fit.h"
#include "engine/plan/plan_checks.h"
#include "engine/text/human_int.h"
#include "engine/text/unicode.h"

namespace quillmere {

void check_mark_places(const JobPlan& plan, const GridSpec& grid_spec, const CancelFlag* cancel)
{
    const ImageMarkStyle& style = grid_spec.mark.style;
    if (style.opacity == 0)
        return;
    const PixelRect area = grid_spec.mark.areas.front();
    // Each mark a grid takes, once: reused marks come round in many folders.
    std::set<const std::filesystem::path*> checked;
    for (const PlannedFolder& folder : plan.folders) {
        // With 5 grids and 3 marks, only marks 0 to 2 are looked at; a folder without marks is
        // passed over.
        const int used = std::min(folder.grid_count, static_cast<int>(folder.marks.size()));
        for (int g = 0; g < used; ++g) {
            const std::filesystem::path& mark_path = folder.mark(g);
            // The key is the address of the path, which works because the plan's marks point into
            // the job's pools; equal paths stored apart would be checked twice.
            if (!checked.insert(&mark_path).second)
                continue;
            throw_if_cancelled(cancel);
            try {
                const SourceDecoding mark(mark_path, Alpha::keep, mark_reading(grid_spec.reading));
                image_mark_places({area.width, area.height}, mark.stored_size(), style, path_text(mark_path));
            } catch (const UnreadableImage& error) {
                throw PlanRefused(std::string(error.what()) + ": replace the watermark or remove it from the folder.");
            }
        }
    }
}

std::optional<std::string> check_text_marks(const JobPlan& plan, const JobParams& params, const GridSpec& grid_spec,
                                            const CancelFlag* cancel)
{
    // The test for an empty plan also protects the back() call below.
    if (grid_spec.text.areas.empty() || grid_spec.text.style.opacity == 0 || plan.folders.empty())
        return std::nullopt;
    // Each folder's text with the plan's last number, which has the most
    // digits: the widest its grids draw, and one text for every folder when
    // it does not name its folder.
    const PlannedFolder& last = plan.folders.back();
    // A last folder that starts at 41 and has 10 grids ends at 41 + 10 - 1 = 50.
    const long long last_number = last.first_number + last.grid_count - 1;
    std::map<std::string, bool> inked;  // each text measured once
    const PlannedFolder* first_blank = nullptr;
    long long blank_folders = 0;
    for (const PlannedFolder& folder : plan.folders) {
        throw_if_cancelled(cancel);
        const std::string text = grid_text(params, folder.root, last_number);
        // The false is only a placeholder: a new text is measured right below, and a known one
        // reuses its answer. An empty text counts as blank without being measured.
        const auto [known, fresh] = inked.try_emplace(text, false);
        if (fresh)
            known->second = !text.empty() && fitted_text(text, grid_spec.text).has_value();
        if (known->second)
            continue;
        first_blank = first_blank ? first_blank : &folder;
        // This counts folders, not texts, so two folders that share one blank text count as 2.
        ++blank_folders;
    }
    if (!first_blank)
        return std::nullopt;
    const std::string folders = blank_folders == 1 ? "'" + path_text(first_blank->root) + "'"
                                                   : human_int(blank_folders) + " folders, the first '" +
                                                         path_text(first_blank->root) + "'";
    return "⚠ Text mark \"" + quoted_part(printable_line(params.text_mark.text)) +
           "\" draws nothing on the grids of " + folders + ": it has no visible characters there.";
}

}  // namespace quillmere
