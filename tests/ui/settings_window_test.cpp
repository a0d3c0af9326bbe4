/*
 * Checks both directions between the settings file and the window: stored values appear in the
 * controls when a window opens, and a run writes the current ones back. The restoring tests open a
 * window on a given JSON text, while the saving tests fill in the options, click Run and look at
 * the file on disk. Saving happens only once a run has passed its checks, and a failure to save
 * must not stop that run.
 */
#include <QLabel>
#include <QPushButton>

#include "settings/settings_file.h"
#include "tests/support/window_fixture.h"
#include "ui/choice_box.h"

using namespace quillmere;
using namespace quillmere::testing;

namespace {

TEST_F(RestoredWindowTest, RestoresEveryValueIntoItsControl)
{
    // Four photos with four per grid give exactly the one grid that the estimate at the end
    // expects.
    write_images(home / "shoot", 4);
    const std::string input = (home / "shoot").string();
    auto app = open_with(R"({"input": ")" + input + R"(", "output": "/out", "watermark": "", "requested": 7,
        "per": 4, "size": "700x700", "upscale": 3.0, "gap": 12, "bg": "white", "prefix": "Sale", "startnum": 9})");
    const App::Parts ui = app->parts();
    EXPECT_EQ(ui.value(Option::input).get().toStdString(), input);
    // Numbers in the file come back as texts, the form in which the options hold what was typed.
    EXPECT_EQ(ui.value(Option::requested).get(), "7");
    EXPECT_EQ(ui.per_grid_choice->currentText(), "4");
    EXPECT_EQ(ui.canvas_size_choice->currentText(), "700x700");  // not one of the choices, shown all the same
    EXPECT_EQ(ui.upscale_choice->currentText(), "3.0");
    EXPECT_EQ(ui.value(Option::gap).get(), "12");
    EXPECT_EQ(ui.value(Option::prefix).get(), "Sale");
    EXPECT_EQ(ui.value(Option::startnum).get(), "9");
    // Seven grids are requested but one is possible: the estimate counts what the photos allow,
    // not what is asked for.
    EXPECT_EQ(settled_estimate(ui.estimate_label), "Max grids available: 1");
}

TEST_F(RestoredWindowTest, AnImagesPerGridOutsideTheChoicesShowsAndGivesNoEstimate)
{
    // Plain division would find one grid of three in four photos. The dash shows that a number per
    // grid which is not allowed gives no estimate at all, rather than 0 or 1.
    write_images(home / "shoot", 4);
    auto app = open_with(R"({"input": ")" + (home / "shoot").string() + R"(", "per": 3})");
    const App::Parts ui = app->parts();
    EXPECT_EQ(ui.per_grid_choice->currentText(), "3");
    EXPECT_EQ(settled_estimate(ui.estimate_label), "Max grids available: –");
}

class SavingTest : public WindowTest {
protected:
    std::filesystem::path settings() const { return home / ".quillmere_config.json"; }
};

TEST_F(SavingTest, OnlyARunThatPassesItsChecksSaves)
{
    write_images(home / "shoot", 2);
    ui.value(Option::input).set(QString::fromStdString((home / "shoot").string()));
    ui.value(Option::output).set(QString::fromStdString((home / "out").string()));

    ui.preview_button->click();  // a preview saves nothing
    // A disabled button ignores click(), so Run must be enabled before the refusals below can mean
    // anything.
    ASSERT_TRUE(process_until([&] { return ui.run_button->isEnabled(); }));
    // Spaces alone count as no folder.
    ui.value(Option::output).set("   ");
    ui.run_button->click();  // refused: no output folder
    ui.value(Option::requested).set("abc");
    // The folder is put right again so that only "abc" is left to refuse the run. Each refusal
    // thus has one cause.
    ui.value(Option::output).set(QString::fromStdString((home / "out").string()));
    ui.run_button->click();  // refused: not a number
    EXPECT_FALSE(std::filesystem::exists(settings()));

    ui.value(Option::requested).set("5");
    ui.value(Option::prefix).set("Summer Sale");
    ui.run_button->click();
    // Looked for straight after the click, without waiting for the run to end: the settings are
    // written as the run starts.
    ASSERT_TRUE(std::filesystem::exists(settings()));
    const OptionTexts saved = options_from_settings(load_config({settings(), home / ".tessvane_config.json"}));
    EXPECT_EQ(saved[Option::requested], "5");
    EXPECT_EQ(saved[Option::prefix], "Summer Sale");  // as typed, not as its slug
    // Lets the run finish before the test ends and its window goes away.
    ASSERT_TRUE(process_until([&] { return ui.run_button->isEnabled(); }));
}

TEST_F(SavingTest, ARunWhoseSettingsCannotBeSavedRunsAllTheSame)
{
    // A file cannot be written where a folder of the same name stands, so the save is sure to
    // fail.
    std::filesystem::create_directory(settings());  // a folder where the file should go
    write_images(home / "shoot", 2);
    ui.value(Option::input).set(QString::fromStdString((home / "shoot").string()));
    ui.value(Option::output).set(QString::fromStdString((home / "out").string()));
    ui.run_button->click();
    ASSERT_TRUE(process_until([&] { return ui.run_button->isEnabled(); }));
    // Two photos make one grid, and the full list also shows that nothing else was written there.
    // The failed save must raise no box and leave the folder in its way as it was.
    EXPECT_EQ(files_below(home / "out"), std::vector<std::string>{"shoot/1.jpg"});
    EXPECT_TRUE(dialogs->shown->empty());
    EXPECT_TRUE(std::filesystem::is_directory(settings()));
}

}  // namespace
