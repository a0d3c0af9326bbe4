#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"
#include "ui/app.h"
#include "ui/elided_label.h"
#include "ui/estimate_runner.h"
#include "ui/log_panel.h"

namespace quillmere::testing {

inline QString qtext(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

// Lets the event loop run (timers, the pump, queued calls) until `done`
// holds; false when it still does not after `timeout_ms`.
template <class Condition>
bool process_events_until(Condition done, int timeout_ms = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeout_ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The estimate label's text once the window has counted, when it no longer
// reads "counting…".
inline QString settled_estimate(const QLabel* label)
{
    process_events_until([label] { return label->text() != EstimateRunner::kCountingText; });
    return label->text();
}

// Stands in for the modal boxes, folder and file choosers and the file
// manager: records what would have been shown and answers the choosers from
// lists.
class RecordingDialogs : public Dialogs {
public:
    struct Shown {
        QString kind;  // "error" or "info"
        QString title;
        QString text;
    };

    void show_error(QWidget*, const QString& title, const QString& text) override
    {
        shown->push_back({"error", title, text});
        if (while_open)
            while_open();
    }
    void show_info(QWidget*, const QString& title, const QString& text) override
    {
        shown->push_back({"info", title, text});
    }
    QString choose_folder(QWidget*, const QString& title, const QString& start) override
    {
        chooser_titles->push_back(title);
        chooser_starts->push_back(start);
        return folder_answers->empty() ? QString() : folder_answers->takeFirst();
    }
    QString choose_file_to_save(QWidget*, const QString& title, const QString& start, const QString&) override
    {
        chooser_titles->push_back(title);
        chooser_starts->push_back(start);
        return file_answers->empty() ? QString() : file_answers->takeFirst();
    }
    bool open_folder(const QString& path) override
    {
        opened_folders->push_back(path);
        return *file_manager_answers;
    }

    std::shared_ptr<std::vector<Shown>> shown = std::make_shared<std::vector<Shown>>();
    std::shared_ptr<QStringList> chooser_titles = std::make_shared<QStringList>();
    std::shared_ptr<QStringList> chooser_starts = std::make_shared<QStringList>();
    std::shared_ptr<QStringList> folder_answers = std::make_shared<QStringList>();
    std::shared_ptr<QStringList> file_answers = std::make_shared<QStringList>();  // for the file choosers
    std::shared_ptr<QStringList> opened_folders = std::make_shared<QStringList>();
    std::shared_ptr<bool> file_manager_answers = std::make_shared<bool>(true);
    // Runs while a modal error box would be open (to look at the window then).
    std::function<void()> while_open;
};

// A window with recording dialogs, its home folder pointed at a fresh
// temporary folder so no real settings are read or written.
class WindowTest : public ::testing::Test {
protected:
    WindowTest()
    {
        qputenv("HOME", QByteArray::fromStdString(home.path().string()));
        app = std::make_unique<App>();
        auto recording = std::make_unique<RecordingDialogs>();
        dialogs = recording.get();
        app->set_dialogs(std::move(recording));
        ui = app->parts();
    }

    ~WindowTest() override { app->finish_running_job(); }

    // process_events_until(), as the window's tests wait.
    template <class Condition>
    bool process_until(Condition done, int timeout_ms = 30000)
    {
        return process_events_until(done, timeout_ms);
    }

    TempDir home;
    std::unique_ptr<App> app;
    App::Parts ui{};  // the window's controls and values, which stay for its life
    RecordingDialogs* dialogs = nullptr;
};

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

}  // namespace quillmere::testing
