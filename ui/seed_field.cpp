/*
 * Turns the line's text into an optional seed and back; blank text means no seed, while unreadable
 * text throws instead of passing for blank.
 */
#include "ui/seed_field.h"

#include <limits>
#include <string>

#include "engine/options/number_reading.h"
#include "engine/options/option_texts.h"

namespace quillmere {

SeedField::SeedField(QWidget* parent) : QLineEdit(parent)
{
    show_last_run(std::nullopt);
    // Qt emits textEdited for the user's edits but not for setText(), so show_seed() does not mark
    // the text as typed.
    connect(this, &QLineEdit::textEdited, this, [this] { typed_ = true; });
}

std::optional<std::uint64_t> SeedField::seed() const
{
    const std::string typed_text = text().toStdString();
    if (text().trimmed().isEmpty())
        return std::nullopt;
    if (const std::optional<std::uint64_t> read = read_seed(typed_text))
        return read;
    throw InvalidOptions(std::string(kLabel) + ": \"" + typed_text + "\" is not a seed: a whole number from 0 to " +
                         std::to_string(std::numeric_limits<std::uint64_t>::max()) + ".");
}

void SeedField::show_seed(std::optional<std::uint64_t> seed)
{
    setText(seed ? QString::number(*seed) : QString());
    typed_ = false;
}

void SeedField::show_last_run(std::optional<std::uint64_t> seed)
{
    // A placeholder is not part of text(), so seed() still returns nothing while it shows.
    setPlaceholderText(seed ? QString("new shuffle; last run: %1").arg(*seed) : QString("new shuffle"));
}

}  // namespace quillmere
