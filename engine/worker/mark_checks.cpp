#include "engine/worker/mark_checks.h"

#include "engine/decode/decode.h"
#include "engine/files/paths.h"

namespace quillmere {

void check_mark_places(const JobPlan& plan, const GridSpec& grid_spec)
{
    const ImageMarkStyle& style = grid_spec.mark.style;
    if (style.place == MarkPlace::full || style.opacity == 0)
        return;
    const PixelRect area = grid_spec.mark.areas.front();
    for (const PlannedFolder& folder : plan.folders) {
        for (const GridTask& task : folder.grids) {
            if (!task.watermark)
                continue;
            const SourceDecoding mark(*task.watermark, Alpha::keep, mark_reading(grid_spec.reading));
            image_mark_places({area.width, area.height}, mark.stored_size(), style, path_text(*task.watermark));
        }
    }
}

}  // namespace quillmere
