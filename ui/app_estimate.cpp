#include <QLabel>
#include <filesystem>

#include "engine/estimate/capacity_estimate.h"
#include "ui/app.h"

namespace quillmere {

void App::_update_max()
{
    try {
        const auto estimate = estimate_capacity(input_var.get().toStdString(), watermark_var.get().toStdString(),
                                                pergrid_var.get().toStdString());
        max_label->setText(QString::fromStdString(estimate_label(estimate)));
    } catch (const std::filesystem::filesystem_error&) {
        // A watermark folder that exists but cannot be listed: the label keeps its text.
    }
    Q_EMIT estimate_refreshed();
}

}  // namespace quillmere
