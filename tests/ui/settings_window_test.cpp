#include <QLabel>
#include <QPushButton>

#include "settings/settings_file.h"
#include "tests/support/window_fixture.h"
#include "ui/choice_box.h"

using namespace quillmere;
using namespace quillmere::testing;

namespace {

// A window opened on a home folder that already holds a settings file.
class RestoredWindowTest : public ::testing::Test {
protected:
    std::unique_ptr<App> open_with(const std::string& settings_text)
    {
        qputenv("HOME", QByteArray::fromStdString(home.path().string()));
        write_bytes(home / ".quillmere_config.json", settings_text);
        return std::make_unique<App>();
    }

    TempDir home;
};

TEST_F(RestoredWindowTest, RestoresEveryValueIntoItsControl)
{
    write_images(home / "shoot", 4);
    const std::string input = (home / "shoot").string();
    auto app = open_with(R"({"input": ")" + input + R"(", "output": "/out", "watermark": "", "requested": 7,
        "per": 4, "size": "700x700", "upscale": 3.0, "gap": 12, "bg": "white", "prefix": "Sale", "startnum": 9})");
    EXPECT_EQ(app->input_var.get().toStdString(), input);
    EXPECT_EQ(app->requested_var.get(), "7");
    EXPECT_EQ(app->cb_per->currentText(), "4");
    EXPECT_EQ(app->cb_size->currentText(), "700x700");  // not one of the choices, shown all the same
    EXPECT_EQ(app->cb_up->currentText(), "3.0");
    EXPECT_EQ(app->gap_var.get(), "12");
    EXPECT_EQ(app->prefix_var.get(), "Sale");
    EXPECT_EQ(app->startnum_var.get(), "9");
    EXPECT_EQ(app->max_label->text(), "Max grids available: 1");
}

TEST_F(RestoredWindowTest, AnImagesPerGridOutsideTheChoicesShowsAndGivesNoEstimate)
{
    write_images(home / "shoot", 4);
    auto app = open_with(R"({"input": ")" + (home / "shoot").string() + R"(", "per": 3})");
    EXPECT_EQ(app->cb_per->currentText(), "3");
    EXPECT_EQ(app->max_label->text(), "Max grids available: –");
}

class SavingTest : public WindowTest {
protected:
    std::filesystem::path settings() const { return home / ".quillmere_config.json"; }
};

TEST_F(SavingTest, OnlyARunThatPassesItsChecksSaves)
{
    write_images(home / "shoot", 2);
    app->input_var.set(QString::fromStdString((home / "shoot").string()));
    app->output_var.set(QString::fromStdString((home / "out").string()));

    app->btn_preview->click();  // a preview saves nothing
    ASSERT_TRUE(process_until([&] { return app->btn_run->isEnabled(); }));
    app->output_var.set("   ");
    app->btn_run->click();  // refused: no output folder
    app->requested_var.set("abc");
    app->output_var.set(QString::fromStdString((home / "out").string()));
    app->btn_run->click();  // refused: not a number
    EXPECT_FALSE(std::filesystem::exists(settings()));

    app->requested_var.set("5");
    app->prefix_var.set("Summer Sale");
    app->btn_run->click();
    ASSERT_TRUE(std::filesystem::exists(settings()));
    const OptionTexts saved = options_from_settings(load_config({settings(), home / ".tessvane_config.json"}));
    EXPECT_EQ(saved.requested, "5");
    EXPECT_EQ(saved.prefix, "Summer Sale");  // as typed, not as its slug
    ASSERT_TRUE(process_until([&] { return app->btn_run->isEnabled(); }));
}

TEST_F(SavingTest, ARunWhoseSettingsCannotBeSavedRunsAllTheSame)
{
    std::filesystem::create_directory(settings());  // a folder where the file should go
    write_images(home / "shoot", 2);
    app->input_var.set(QString::fromStdString((home / "shoot").string()));
    app->output_var.set(QString::fromStdString((home / "out").string()));
    app->btn_run->click();
    ASSERT_TRUE(process_until([&] { return app->btn_run->isEnabled(); }));
    EXPECT_EQ(files_below(home / "out"), std::vector<std::string>{"shoot/1.jpg"});
    EXPECT_TRUE(dialogs->shown->empty());
    EXPECT_TRUE(std::filesystem::is_directory(settings()));
}

}  // namespace
