#pragma once

#include <QLineEdit>
#include <cstdint>
#include <optional>

namespace quillmere {

// The seed the next job shuffles by, as the user sees and types it: empty
// for a new shuffle. The window fills it with the seed of the preview shown,
// which a run then saves; typed, a recorded seed repeats that run. While it
// is empty, the last run's seed stands in it in grey, to be typed to repeat.
class SeedField : public QLineEdit {
    Q_OBJECT
public:
    // The field's label without its colon; it names the field in messages.
    static constexpr const char* kLabel = "Repeat a run: seed";

    explicit SeedField(QWidget* parent = nullptr);

    // The seed in the field; nothing when it is blank. Throws InvalidOptions
    // naming the field for text that is no seed.
    std::optional<std::uint64_t> seed() const;
    // Whether the user has typed the text since the window last filled it.
    bool typed() const { return typed_; }
    // Fills the field with a seed the window drew, or empties it.
    void show_seed(std::optional<std::uint64_t> seed);
    // Shows the seed of the last run in grey while the field is empty.
    void show_last_run(std::optional<std::uint64_t> seed);

private:
    bool typed_ = false;
};

}  // namespace quillmere
