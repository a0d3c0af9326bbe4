// The Options frame's Watermark page: how each grid's mark is laid and the
// text drawn on every grid.

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "engine/worker/grid_worker.h"
#include "settings/settings_file.h"
#include "tests/support/window_fixture.h"
#include "ui/choice_box.h"
#include "ui/text_spin_box.h"
#include "ui/tool_tip.h"

using namespace quillmere;
using namespace quillmere::testing;

namespace {

using WatermarkPage = WindowTest;

// The page's controls, row by row, are those of these options.
constexpr Option kMarkOptions[] = {
    Option::mark_place, Option::mark_on,      Option::mark_opacity, Option::mark_size, Option::mark_margin,
    Option::mark_use,   Option::mark_text,    Option::text_place,   Option::text_opacity, Option::text_size,
    Option::text_color, Option::text_font,    Option::text_outline,
};

// Follows picked values through the whole chain: control, option value, job record of the worker,
// settings file. Controls are taken by their index in kMarkOptions, so 0 is mark_place, 5 is
// mark_use, 8 is text_opacity and 12 is text_outline. The static_casts are unchecked, so a change
// of row order must be carried over to these numbers.
TEST_F(WatermarkPage, EachControlExplainsItselfAndPickedValuesReachTheJobAndTheSettingsFile)
{
    // The loop indexes both lists with the same i, so their lengths have to agree first.
    ASSERT_EQ(ui.mark_controls.size(), std::size(kMarkOptions));
    for (std::size_t i = 0; i < std::size(kMarkOptions); ++i) {
        const OptionRow& row = option_row(kMarkOptions[i]);
        const auto tips = ui.mark_controls[i]->findChildren<ToolTip*>(Qt::FindDirectChildrenOnly);
        ASSERT_EQ(tips.size(), 1) << row.key;
        EXPECT_EQ(tips.front()->text().toStdString(), row.tooltip);
    }

    // Two photos fill one grid at the initial two images per grid, which together with the small
    // canvas keeps the run short.
    write_images(home / "shoot", 2);
    ui.value(Option::input).set(qtext(home / "shoot"));
    ui.value(Option::output).set(qtext(home / "grids"));
    ui.value(Option::size).set("60x120");
    auto* place = static_cast<ChoiceBox*>(ui.mark_controls[0]);
    place->setCurrentIndex(3);
    // Qt emits activated only for a user's pick, not for setCurrentIndex, so the test sends it
    // itself.
    Q_EMIT place->activated(3);  // as a pick in the open list does
    EXPECT_EQ(place->currentText(), "Top left");
    auto* on = static_cast<ChoiceBox*>(ui.mark_controls[1]);
    on->setCurrentIndex(1);
    Q_EMIT on->activated(1);
    auto* use = static_cast<ChoiceBox*>(ui.mark_controls[5]);
    use->setCurrentIndex(1);
    Q_EMIT use->activated(1);
    EXPECT_EQ(use->currentText(), "Reuse watermarks when they run out");
    QTest::keyClicks(static_cast<QLineEdit*>(ui.mark_controls[6]), "Shop {number}");
    auto* opacity = static_cast<TextSpinBox*>(ui.mark_controls[8]);
    // Selecting first makes the typed 55 replace the old number instead of being inserted into it.
    opacity->selectAll();
    QTest::keyClicks(opacity, "55");
    // A click toggles, so the false expected below relies on the outline being on at the start.
    static_cast<QCheckBox*>(ui.mark_controls[12])->click();

    ui.run_button->click();
    // The worker's messages reach the status line only while the event loop runs, so the wait has
    // to process events.
    ASSERT_TRUE(process_until([&] { return ui.status_label->text().startsWith("Done."); }))
        << ui.status_label->text().toStdString();
    // The worker of the last job is kept after it ends, so its parameters can still be read here.
    const JobParams& params = app->parts().worker->params();
    EXPECT_EQ(params.mark.place, MarkPlace::top_left);
    EXPECT_EQ(params.mark.on, MarkOn::cells);
    EXPECT_EQ(params.mark_use, MarkUse::cycle);
    EXPECT_EQ(params.text_mark.text, "Shop {number}");
    EXPECT_EQ(params.text_mark.opacity, 55);
    EXPECT_FALSE(params.text_mark.outline);

    const SettingsRecord saved = load_config({home / ".quillmere_config.json", home / ".tessvane_config.json"});
    EXPECT_EQ(saved["mark_place"], "top-left");
    EXPECT_EQ(saved["mark_on"], "cells");
    EXPECT_EQ(saved["mark_use"], "cycle");
    EXPECT_EQ(saved["mark_text"], "Shop {number}");
    // Compared with a number, and the outline below with a bool, whereas the option values
    // themselves are texts.
    EXPECT_EQ(saved["text_opacity"], 55);
    EXPECT_EQ(saved["text_outline"], false);
}

// Checks by scroll position, not by measuring the text: if the line did not fit, putting the
// cursor at its end would push the first characters out on the left.
TEST_F(WatermarkPage, TheTextMarkBoxShowsAShopLineWholeAtTheSmallestWindow)
{
    app->resize(940, 660);
    app->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.get()));
    ui.option_pages->setCurrentIndex(3);
    auto* text = static_cast<QLineEdit*>(ui.mark_controls[6]);
    // Widths mean something only once the page is the current one and laid out.
    ASSERT_TRUE(process_until([&] { return text->isVisible(); }));
    text->setText("ACME Shop #{number} · {folder}");
    text->end(false);  // a text wider than the box scrolls its start out of sight
    // Asks which character lies 4 pixels from the left edge. Index 0 means the start is still in
    // sight; a text scrolled by five characters would answer about 5.
    EXPECT_EQ(text->cursorPositionAt(QPoint(text->rect().left() + 4, text->height() / 2)), 0);
}

}  // namespace
