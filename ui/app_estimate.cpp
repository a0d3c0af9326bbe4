#include <QLabel>
#include <filesystem>

#include "engine/estimate/capacity_estimate.h"
#include "ui/app.h"

namespace quillmere {

void App::update_estimate()
{
    try {
        const OptionTexts texts = option_texts();
        const auto estimate = estimate_capacity(texts[Option::input], texts[Option::watermark], texts[Option::per],
                                                image_kinds(is_flag_on(texts, Option::heif)));
        estimate_label->setText(QString::fromStdString(quillmere::estimate_label(estimate)));
    } catch (const std::filesystem::filesystem_error&) {
        // A watermark folder that exists but cannot be listed: the label keeps its text.
    }
    Q_EMIT estimate_refreshed();
}

}  // namespace quillmere
