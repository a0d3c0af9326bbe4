#include "engine/worker/mark_checks.h"

#include "engine/decode/decode.h"
#include "engine/files/paths.h"

namespace quillmere {

void check_mark_places(const JobPlan& plan, const GridSpec& grid_spec, const CancelFlag* cancel)
{
    const ImageMarkStyle& style = grid_spec.mark.style;
    if (style.place == MarkPlace::full || style.opacity == 0)
        return;
    const PixelRect area = grid_spec.mark.areas.front();
    for (const PlannedFolder& folder : plan.folders) {
        for (const std::filesystem::path& mark_path : folder.marks) {
            throw_if_cancelled(cancel);
            const SourceDecoding mark(mark_path, Alpha::keep, mark_reading(grid_spec.reading));
            image_mark_places({area.width, area.height}, mark.stored_size(), style, path_text(mark_path));
        }
    }
}

}  // namespace quillmere
