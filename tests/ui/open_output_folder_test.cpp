#include <QDir>
#include <QPushButton>

#include "ui/elided_label.h"

#include "tests/support/window_fixture.h"

namespace fs = std::filesystem;
using namespace quillmere;
using namespace quillmere::testing;

namespace {

// Runs, one after the other, in one window: "shoot" with the given number of
// tiny images, two to a grid.
class OpenOutputFolder : public WindowTest {
protected:
    OpenOutputFolder()
    {
        ui.value(Option::input).set(qtext(input));
        ui.value(Option::output).set(qtext(output));
        ui.value(Option::size).set("60x120");
    }

    // Runs a job over `images` images and waits for its end.
    ::testing::AssertionResult run_with(int images)
    {
        // Images of an earlier run must go first: after a run with four, a run with one would
        // otherwise still find enough for a grid.
        fs::remove_all(input);
        write_images(input, images);
        ui.run_button->click();
        // Without this check a click that started nothing would pass, since the run button would
        // still be enabled in the wait below.
        if (!app->parts().worker)
            return ::testing::AssertionFailure() << "no run started";
        if (!process_until([&] { return ui.run_button->isEnabled(); }))
            return ::testing::AssertionFailure() << "the run did not end";
        return ::testing::AssertionSuccess();
    }

    // Declared before the two paths, because members are initialised in this order and both are
    // built from it.
    TempDir work;
    fs::path input = work / "shoot";
    fs::path output = work / "out";
};

TEST_F(OpenOutputFolder, IsEnabledAfterARunThatSavedGridsUntilARunSavesNone)
{
    EXPECT_FALSE(ui.open_output_button->isEnabled());
    // One image cannot fill a grid of two, so this run ends without saving a grid.
    ASSERT_TRUE(run_with(1));
    EXPECT_FALSE(ui.open_output_button->isEnabled()) << "a run that saved nothing";

    ASSERT_TRUE(run_with(4));
    EXPECT_TRUE(ui.open_output_button->isEnabled());
    ui.preview_button->click();
    ASSERT_TRUE(process_until([&] { return ui.run_button->isEnabled(); }));
    EXPECT_TRUE(ui.open_output_button->isEnabled()) << "a preview saves nothing and changes nothing";

    ASSERT_TRUE(run_with(1));
    EXPECT_FALSE(ui.open_output_button->isEnabled()) << "still pointing at an earlier run";
    // The runs themselves must not open a folder; only a click may.
    EXPECT_TRUE(dialogs->opened_folders->isEmpty());
}

TEST_F(OpenOutputFolder, SaysWhereTheGridsAreWhenNoFileManagerAnswers)
{
    ASSERT_TRUE(run_with(4));
    const QString status = ui.status_label->text();
    *dialogs->file_manager_answers = false;
    ui.open_output_button->click();
    ASSERT_EQ(dialogs->opened_folders->size(), 1);
    EXPECT_EQ(ui.status_label->text(), "No file manager answered; the grids are in " +
                                           QDir::toNativeSeparators(dialogs->opened_folders->front()));

    // The earlier text is put back so that the next click can show that a successful opening
    // leaves the status alone.
    ui.status_label->setText(status);
    *dialogs->file_manager_answers = true;
    ui.open_output_button->click();
    EXPECT_EQ(ui.status_label->text(), status);
}

struct OpenedFolder {
    const char* name;
    QString input;   // relative to the temporary folder
    QString output;  // relative to the temporary folder; may start with "<cwd>" for the working folder
    QString opened;  // relative to the temporary folder
};

void PrintTo(const OpenedFolder& folder, std::ostream* os)
{
    *os << folder.name;
}

class OpenedFolders : public OpenOutputFolder, public ::testing::WithParamInterface<OpenedFolder> {};

TEST_P(OpenedFolders, AreWhereTheRunSavedItsGrids)
{
    const OpenedFolder& folder = GetParam();
    const QString root = qtext(work.path());
    const fs::path kept_cwd = fs::current_path();
    // The working folder belongs to the whole process. It is changed so that a relative output
    // lands in the temporary folder, and the result of the run is kept in a variable so that the
    // old folder is restored before an ASSERT can leave the test.
    fs::current_path(work.path());
    ui.value(Option::input).set(root + "/" + folder.input);
    // Dropping six characters removes "<cwd>/", so "<cwd>/grids" is entered as the relative path
    // "grids".
    ui.value(Option::output).set(folder.output.startsWith("<cwd>") ? folder.output.mid(6) : root + "/" + folder.output);
    const bool ran = run_with(4);
    fs::current_path(kept_cwd);
    ASSERT_TRUE(ran);
    ASSERT_TRUE(ui.open_output_button->isEnabled());
    // The entries changed after the run do not move the folder it saved in.
    ui.value(Option::input).set(root + "/elsewhere");
    ui.value(Option::output).set(root + "/elsewhere");

    ui.open_output_button->click();

    ASSERT_EQ(dialogs->opened_folders->size(), 1);
    const QString opened = dialogs->opened_folders->front();
    EXPECT_EQ(opened, QDir::cleanPath(root + "/" + folder.opened));
    // Finding the first grid there ties the opened path to the place where the run really wrote.
    EXPECT_TRUE(fs::exists(fs::path(opened.toStdString()) / "1.jpg")) << opened.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Window, OpenedFolders,
    ::testing::Values(OpenedFolder{"NamedLikeTheInputFolder", "shoot", "out", "out/shoot"},
                      OpenedFolder{"RelativeOutputMadeAbsolute", "shoot", "<cwd>/grids", "grids/shoot"},
                      // The worker saves straight into the output folder then.
                      OpenedFolder{"InputWithATrailingSeparator", "shoot/", "out", "out"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
