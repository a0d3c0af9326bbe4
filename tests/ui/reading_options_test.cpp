// The row of the Options frame that sets how photos are read and fitted.

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "engine/worker/grid_worker.h"
#include "settings/settings_file.h"
#include "tests/support/window_fixture.h"
#include "ui/choice_box.h"
#include "ui/flag_check_box.h"
#include "ui/text_spin_box.h"
#include "ui/tool_tip.h"

using namespace quillmere;
using namespace quillmere::testing;

namespace {

class ReadingOptionsRow : public WindowTest {
protected:
    // Pairs each option with the control that edits it, so that one loop can compare a control's
    // tip with the text of its option's row.
    std::vector<std::pair<Option, QWidget*>> controls() const
    {
        return {{Option::fit, ui.fit_choice},
                {Option::upright, ui.upright_check},
                {Option::srgb, ui.srgb_check},
                {Option::heif, ui.heif_check}};
    }
};

TEST_F(ReadingOptionsRow, ShowsTheChoicesInWordsAndEachControlExplainsItself)
{
    // The order counts as well as the words, since the next test picks an entry by its index.
    QStringList words;
    for (int i = 0; i < ui.fit_choice->count(); ++i)
        words << ui.fit_choice->itemText(i);
    EXPECT_EQ(words, (QStringList{"Stretch", "Fill", "Fill (smart)", "Fit"}));
    EXPECT_EQ(ui.fit_choice->currentText(), "Stretch");
    EXPECT_EQ(ui.upright_check->text(), "Turn photos upright");
    EXPECT_EQ(ui.srgb_check->text(), "Convert to sRGB");
    EXPECT_EQ(ui.heif_check->text(), "Read HEIC/AVIF");
    for (FlagCheckBox* check : {ui.upright_check, ui.srgb_check, ui.heif_check})
        EXPECT_FALSE(check->isChecked()) << check->text().toStdString();

    // The label is looked for among all labels of the window by its text; one match anywhere is
    // enough.
    bool fit_label = false;
    for (QLabel* label : app->findChildren<QLabel*>())
        fit_label = fit_label || label->text() == "Cell fit:";
    EXPECT_TRUE(fit_label);

    for (const auto& [option, control] : controls()) {
        // Only tips directly under the control count, so one belonging to a widget inside it is
        // not taken for its own. Exactly one is required before front() is used.
        const auto tips = control->findChildren<ToolTip*>(Qt::FindDirectChildrenOnly);
        ASSERT_EQ(tips.size(), 1) << option_row(option).key;
        EXPECT_EQ(tips.front()->text().toStdString(), option_row(option).tooltip);
        // Needed besides the comparison, which an option with no tip text at all would also pass.
        EXPECT_FALSE(tips.front()->text().isEmpty());
    }
}

TEST_F(ReadingOptionsRow, PickedValuesReachTheJobAndTheSettingsFile)
{
    write_images(home / "shoot", 2);
    ui.value(Option::input).set(qtext(home / "shoot"));
    ui.value(Option::output).set(qtext(home / "grids"));
    ui.value(Option::size).set("60x120");
    // Index 2 is "Fill (smart)". Setting it from code does not send activated, which Qt keeps for
    // a user's pick, so the test sends that signal itself.
    ui.fit_choice->setCurrentIndex(2);
    Q_EMIT ui.fit_choice->activated(2);  // as a pick in the open list does
    ui.upright_check->click();
    ui.heif_check->click();
    // The option holds the short form that goes to the job and the settings, while the box shows
    // words.
    EXPECT_EQ(ui.value(Option::fit).get(), "fill-smart");
    EXPECT_EQ(ui.fit_choice->currentText(), "Fill (smart)");

    ui.run_button->click();
    ASSERT_TRUE(process_until([&] { return ui.status_label->text().startsWith("Done."); }))
        << ui.status_label->text().toStdString();
    const JobParams& params = app->parts().worker->params();
    EXPECT_EQ(params.fit, CellFit::fill_smart);
    EXPECT_TRUE(params.reading.upright);
    // The one flag left alone. With its two neighbours on, a mix-up between the three flags would
    // show here and in the saved record.
    EXPECT_FALSE(params.reading.srgb);
    EXPECT_TRUE(params.reading.heif);

    const SettingsRecord saved = load_config({home / ".quillmere_config.json", home / ".tessvane_config.json"});
    EXPECT_EQ(saved["fit"], "fill-smart");
    EXPECT_EQ(saved["upright"], true);
    EXPECT_EQ(saved["srgb"], false);
    EXPECT_EQ(saved["heif"], true);
}

TEST_F(ReadingOptionsRow, TheEstimateFollowsReadHeicAvif)
{
    // One photo is too few for a grid of two, so the estimate is 0. Once the HEIC name counts
    // there are two, which make one grid.
    write_images(home / "shoot", 1);
    write_bytes(home / "shoot" / "phone.HEIC", "");  // the estimate reads names only
    ui.value(Option::input).set(qtext(home / "shoot"));
    EXPECT_EQ(settled_estimate(ui.estimate_label), "Max grids available: 0");
    ui.heif_check->click();
    EXPECT_EQ(settled_estimate(ui.estimate_label), "Max grids available: 1");
    // Switched off again, to show that the estimate follows the box both ways and does not just
    // grow.
    ui.heif_check->click();
    EXPECT_EQ(settled_estimate(ui.estimate_label), "Max grids available: 0");
}

TEST_F(RestoredWindowTest, SavedValuesShowAndUnknownOnesGiveTheInitialOnes)
{
    const auto saved = open_with(R"({"fit": "fit", "upright": true, "srgb": false, "heif": true})");
    // The parts point to controls inside that window, so the window has to be kept for as long as
    // they are read.
    const App::Parts restored = saved->parts();
    EXPECT_EQ(restored.fit_choice->currentText(), "Fit");
    EXPECT_TRUE(restored.upright_check->isChecked());
    EXPECT_FALSE(restored.srgb_check->isChecked());
    EXPECT_TRUE(restored.heif_check->isChecked());

    // Neither value can be used: "zoom" is not one of the choices, and "yes" is a text where a
    // true or false belongs. Both controls must then stand as in a window without settings, not
    // half changed.
    const auto unknown = open_with(R"({"fit": "zoom", "upright": "yes"})");
    const App::Parts fallback = unknown->parts();
    EXPECT_EQ(fallback.fit_choice->currentText(), "Stretch");
    EXPECT_EQ(fallback.value(Option::fit).get(), "stretch");
    EXPECT_FALSE(fallback.upright_check->isChecked());
}

}  // namespace
