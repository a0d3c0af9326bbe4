#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QLineEdit>

#include "engine/worker/grid_worker.h"
#include "tests/support/window_fixture.h"
#include "ui/choice_box.h"
#include "ui/text_spin_box.h"

using namespace quillmere;
using namespace quillmere::testing;

namespace {

TEST_F(WindowTest, OpensIdleWithTheInitialValues)
{
    EXPECT_EQ(app->windowTitle(), "Quillmere - Ostravel");
    EXPECT_EQ(app->size(), QSize(980, 700));
    EXPECT_EQ(app->minimumSize(), QSize(940, 660));
    EXPECT_EQ(app->max_label->text(), "Max grids available: –");
    EXPECT_EQ(app->lbl_status->text(), "Idle");
    EXPECT_EQ(app->pb->value(), 0);
    EXPECT_EQ(app->pb->maximum(), 100);
    EXPECT_TRUE(app->log->toPlainText().isEmpty());
    EXPECT_TRUE(app->btn_run->isEnabled());
    EXPECT_TRUE(app->btn_preview->isEnabled());
    EXPECT_FALSE(app->btn_cancel->isEnabled());
    EXPECT_EQ(app->sp1->text(), "100");
    EXPECT_EQ(app->cb_per->currentText(), "2");
    EXPECT_EQ(app->cb_size->currentText(), "600x1200");
    EXPECT_EQ(app->cb_up->currentText(), "1.0");
    EXPECT_EQ(app->sp_gap->text(), "0");
    EXPECT_EQ(app->ent_bg->text(), "#000000");
    EXPECT_EQ(app->sp_start->text(), "1");
}

}  // namespace

namespace {

TEST_F(WindowTest, ClosingDuringAJobLetsTheGridInProgressFinish)
{
    // What the program does after its window closes: the job is cancelled and
    // the process waits for the grid in progress, so no file is cut short.
    write_images(home / "shoot", 60, 16);
    app->input_var.set(QString::fromStdString((home / "shoot").string()));
    app->output_var.set(QString::fromStdString((home / "out").string()));
    app->size_var.set("1000x2000");
    app->btn_run->click();
    ASSERT_TRUE(process_until([&] { return app->lbl_status->text().startsWith("Progress:"); }));

    app->finish_running_job();
    EXPECT_FALSE(app->worker->is_alive());
    const auto saved = files_below(home / "out");
    ASSERT_FALSE(saved.empty());
    EXPECT_LT(saved.size(), 30u);
    for (const auto& file : saved) {
        EXPECT_EQ(std::filesystem::path(file).extension(), ".jpg") << file;
        EXPECT_NO_THROW(vips::VImage::new_from_file((home / "out" / file).c_str(),
                                                    vips::VImage::option()->set("fail_on", VIPS_FAIL_ON_ERROR))
                            .avg())
            << file;
    }
}

}  // namespace
