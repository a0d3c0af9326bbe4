#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "tests/support/window_fixture.h"
#include "ui/choice_box.h"
#include "ui/text_spin_box.h"

namespace fs = std::filesystem;
using namespace quillmere;
using namespace quillmere::testing;

namespace {

// Types `text` into `widget` one key at a time, as the keyboard would.
void type_into(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &release);
    }
}

void press_key(QWidget* widget, Qt::Key key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

// Counts the runs of the capacity estimate from the moment the window is built.
class EstimateWiring : public WindowTest {
protected:
    EstimateWiring()
    {
        QObject::connect(app.get(), &App::estimate_refreshed, app.get(), [this] { ++runs; });
    }

    // The entry that shows `value`, found by the marker it is given for a moment.
    QLineEdit* entry_showing(ObservableValue& value)
    {
        const QString kept = value.get();
        value.set("entry-marker");
        QLineEdit* found = nullptr;
        for (QLineEdit* edit : app->findChildren<QLineEdit*>()) {
            if (edit->text() == "entry-marker")
                found = edit;
        }
        value.set(kept);
        runs = 0;
        return found;
    }

    // The "Browse…" button of folder row 0 (input), 1 (output) or 2 (watermark).
    QPushButton* browse(int row) const
    {
        QList<QPushButton*> buttons;
        for (QPushButton* button : app->findChildren<QPushButton*>()) {
            if (button->text() == "Browse…")
                buttons << button;
        }
        return buttons.size() == 3 ? buttons[row] : nullptr;
    }

    QString label() const { return app->max_label->text(); }

    int runs = 0;
    TempDir work;
};

TEST_F(EstimateWiring, EachWriteOfAWatchedValueRunsItOnceEvenWhenUnchanged)
{
    for (ObservableValue* value : {&app->input_var, &app->watermark_var, &app->pergrid_var}) {
        runs = 0;
        value->set("4");
        EXPECT_EQ(runs, 1);
        value->set("4");
        EXPECT_EQ(runs, 2);
    }
}

TEST_F(EstimateWiring, OtherValuesNeverRunIt)
{
    for (ObservableValue* value : {&app->output_var, &app->requested_var, &app->size_var, &app->upscale_var,
                                   &app->gap_var, &app->bg_var, &app->prefix_var, &app->startnum_var})
        value->set("4");
    app->sp_gap->stepBy(1);
    app->sp_start->stepBy(1);
    Q_EMIT app->cb_size->activated(2);
    Q_EMIT app->cb_up->activated(2);
    EXPECT_EQ(runs, 0);
}

TEST_F(EstimateWiring, TypingRunsItOncePerEditOfTheInputOrWatermarkEntryOnly)
{
    struct Entry {
        const char* name;
        QWidget* widget;
        ObservableValue& value;
        int runs;
    };
    const Entry entries[] = {
        {"input", entry_showing(app->input_var), app->input_var, 3},
        {"watermark", entry_showing(app->watermark_var), app->watermark_var, 3},
        {"output", entry_showing(app->output_var), app->output_var, 0},
        {"prefix", entry_showing(app->prefix_var), app->prefix_var, 0},
        {"background", app->ent_bg, app->bg_var, 0},
        {"grids to try", app->sp1, app->requested_var, 0},
    };
    for (const Entry& entry : entries) {
        SCOPED_TRACE(entry.name);
        ASSERT_NE(entry.widget, nullptr);
        runs = 0;
        type_into(entry.widget, "7ab");
        EXPECT_TRUE(entry.value.get().contains("7ab")) << entry.value.get().toStdString();
        EXPECT_EQ(runs, entry.runs);
    }
}

TEST_F(EstimateWiring, SelectingImagesPerGridRunsItTwice)
{
    Q_EMIT app->cb_per->activated(1);
    EXPECT_EQ(app->pergrid_var.get(), "4");
    EXPECT_EQ(runs, 2);
}

TEST_F(EstimateWiring, SteppingGridsToTryRunsItOncePerStep)
{
    app->sp1->stepBy(1);
    EXPECT_EQ(app->requested_var.get(), "101");
    EXPECT_EQ(runs, 1);
    press_key(app->sp1, Qt::Key_Down);
    EXPECT_EQ(app->requested_var.get(), "100");
    EXPECT_EQ(runs, 2);
}

TEST_F(EstimateWiring, SteppingGridsToTryRefreshesTheLabelFromTheDisk)
{
    write_images(work / "shoot", 2);
    app->input_var.set(qtext(work / "shoot"));
    EXPECT_EQ(label(), "Max grids available: 1");

    write_images(work / "shoot", 6);
    app->requested_var.set("5");
    EXPECT_EQ(label(), "Max grids available: 1") << "typing a count does not refresh";
    app->sp1->stepBy(1);
    EXPECT_EQ(label(), "Max grids available: 3");
}

struct ChooserCase {
    const char* name;
    int row;
    bool answered;
    ObservableValue App::*value;
    QString title;
    int runs;
};

void PrintTo(const ChooserCase& chooser, std::ostream* os)
{
    *os << chooser.name;
}

class FolderChoosers : public EstimateWiring, public ::testing::WithParamInterface<ChooserCase> {};

TEST_P(FolderChoosers, RunTheEstimateAsTheirRowRequires)
{
    const ChooserCase& chooser = GetParam();
    write_images(work / "shoot", 4);
    write_images(work / "marks", 1);
    app->input_var.set(qtext(work / "shoot"));
    app->output_var.set("kept");
    app->watermark_var.set(qtext(work / "marks"));
    const QString label_before = label();
    ASSERT_EQ(label_before, "Max grids available: 1");
    const fs::path chosen = work / "chosen";
    write_images(chosen, 6);
    if (chooser.answered)
        dialogs->folder_answers->append(qtext(chosen));
    const QString before = (app.get()->*chooser.value).get();
    runs = 0;

    QPushButton* button = browse(chooser.row);
    ASSERT_NE(button, nullptr);
    button->click();

    EXPECT_EQ(*dialogs->chooser_titles, QStringList{chooser.title});
    EXPECT_EQ((app.get()->*chooser.value).get(), chooser.answered ? qtext(chosen) : before);
    EXPECT_EQ(runs, chooser.runs);
    if (!chooser.answered || chooser.row == 1) {
        EXPECT_EQ(label(), label_before);
    }
    EXPECT_TRUE(dialogs->shown->empty());
}

INSTANTIATE_TEST_SUITE_P(
    Estimate, FolderChoosers,
    ::testing::Values(ChooserCase{"Input", 0, true, &App::input_var, "Select Input Folder", 2},
                      ChooserCase{"InputCancelled", 0, false, &App::input_var, "Select Input Folder", 0},
                      ChooserCase{"Output", 1, true, &App::output_var, "Select Output Folder", 0},
                      ChooserCase{"OutputCancelled", 1, false, &App::output_var, "Select Output Folder", 0},
                      ChooserCase{"Watermark", 2, true, &App::watermark_var, "Select Watermark Folder", 1},
                      ChooserCase{"WatermarkCancelled", 2, false, &App::watermark_var, "Select Watermark Folder",
                                  0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EstimateWiring, ChosenInputFolderShowsItsCount)
{
    write_images(work / "shoot", 8);
    dialogs->folder_answers->append(qtext(work / "shoot"));
    browse(0)->click();
    EXPECT_EQ(label(), "Max grids available: 4");
}

TEST_F(EstimateWiring, StartingAndEndingAJobRunNothing)
{
    write_images(work / "shoot", 4);
    app->input_var.set(qtext(work / "shoot"));
    app->output_var.set(qtext(work / "out"));
    app->size_var.set("60x120");
    runs = 0;
    app->btn_run->click();
    ASSERT_TRUE(dialogs->shown->empty());
    ASSERT_TRUE(process_until([&] { return app->lbl_status->text().startsWith("Done."); }));
    EXPECT_EQ(runs, 0);
}

// The input folder "shoot": 5 images directly, cats 9, dogs 3, trip 1 and
// trip/cats 6. The watermark folder: 2 images at its top level and 5 in "Cats".
class ShootEstimate : public EstimateWiring {
protected:
    ShootEstimate()
    {
        write_shoot_tree(shoot);
        write_images(marks, 2);
        write_images(marks / "Cats", 5);
    }

    fs::path shoot = work / "shoot";
    fs::path marks = work / "marks";
};

TEST_F(ShootEstimate, LabelFollowsTheFoldersAndImagesPerGrid)
{
    app->input_var.set(qtext(shoot));
    EXPECT_EQ(label(), "Max grids available: 10");

    // The cats folders draw 4 and 3 on "Cats"; the input folder itself takes
    // both top-level marks, leaving none for dogs.
    app->watermark_var.set(qtext(marks));
    EXPECT_EQ(label(), "Max grids available: 9");

    Q_EMIT app->cb_per->activated(1);  // 4 per grid
    EXPECT_EQ(label(), "Max grids available: 4");

    app->pergrid_var.set("3");
    EXPECT_EQ(label(), "Max grids available: –");

    app->pergrid_var.set("2");
    app->input_var.set("");
    EXPECT_EQ(label(), "Max grids available: –");
}

TEST_F(ShootEstimate, UnlistableWatermarkFolderKeepsTheLabelSilently)
{
    if (running_as_root())
        GTEST_SKIP() << kNeedsUnprivilegedUser;
    app->input_var.set(qtext(shoot));
    ASSERT_EQ(label(), "Max grids available: 10");
    fs::permissions(marks, fs::perms::none);
    runs = 0;

    app->watermark_var.set(qtext(marks));

    fs::permissions(marks, fs::perms::owner_all);
    EXPECT_EQ(label(), "Max grids available: 10");
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(dialogs->shown->empty());
}

}  // namespace
