#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QLineEdit>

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
