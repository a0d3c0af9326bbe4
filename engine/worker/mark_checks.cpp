#include "engine/worker/mark_checks.h"

#include "engine/decode/decode.h"
#include "engine/files/paths.h"
#include "engine/plan/plan_checks.h"

namespace quillmere {

void check_mark_places(const JobPlan& plan, const GridSpec& grid_spec, const CancelFlag* cancel)
{
    const ImageMarkStyle& style = grid_spec.mark.style;
    if (style.opacity == 0)
        return;
    const PixelRect area = grid_spec.mark.areas.front();
    for (const PlannedFolder& folder : plan.folders) {
        for (const std::filesystem::path& mark_path : folder.marks) {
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

}  // namespace quillmere
