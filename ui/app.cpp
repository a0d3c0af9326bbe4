#include "ui/app.h"

#include <QCoreApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>
#include <QLabel>

#include "engine/options/option_texts.h"
#include "engine/worker/grid_worker.h"
#include "settings/settings_file.h"
#include "ui/app_constants.h"

namespace quillmere {

App::App() : dialogs_(std::make_unique<Dialogs>())
{
    setWindowTitle(APP_TITLE);
    _set_icon();
    resize(980, 700);
    setMinimumSize(940, 660);
    _setup_theme();
    _build_ui();
    _load_state();
    queue = std::make_shared<JobQueue>();
    cancel_event = std::make_shared<CancelFlag>(false);
    QTimer::singleShot(100, this, &App::_poll_queue);
}

App::~App() = default;

void App::status(const QString& text)
{
    lbl_status->setText(text);
}

void App::log_write(const QString& text)
{
    // The panel is read-only for the user; the program appends at the very end.
    QTextCursor cursor(log->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    log->verticalScrollBar()->setValue(log->verticalScrollBar()->maximum());
}

void App::log_clear()
{
    log->clear();
}

void App::finish_running_job()
{
    if (!worker || !worker->is_alive())
        return;
    cancel_event->store(true);
    worker->join();
}

void App::_select_input()
{
    const QString folder = dialogs_->choose_folder(this, "Select Input Folder");
    if (folder.isEmpty())
        return;
    input_var.set(folder);
    _update_max();
}

void App::_select_output()
{
    if (const QString folder = dialogs_->choose_folder(this, "Select Output Folder"); !folder.isEmpty())
        output_var.set(folder);
}

void App::_select_watermark()
{
    if (const QString folder = dialogs_->choose_folder(this, "Select Watermark Folder"); !folder.isEmpty())
        watermark_var.set(folder);
}

void App::_show_about()
{
    dialogs_->show_info(this, "About",
                        QString("%1\n\n%2\n\nWebsite: %3").arg(APP_TITLE, COPYRIGHT_TEXT, MAIN_SITE_URL));
}

void App::_load_state()
{
    // Every value is written, restored or not, so the estimate runs once for
    // each of the three values it reads and once more at the end.
    const OptionTexts restored = options_from_settings(load_config());
    const std::pair<ObservableValue*, const std::string*> values[] = {
        {&input_var, &restored.input},         {&output_var, &restored.output}, {&watermark_var, &restored.watermark},
        {&requested_var, &restored.requested}, {&pergrid_var, &restored.per},   {&size_var, &restored.size},
        {&upscale_var, &restored.upscale},     {&gap_var, &restored.gap},       {&bg_var, &restored.bg},
        {&prefix_var, &restored.prefix},       {&startnum_var, &restored.startnum},
    };
    for (const auto& [var, text] : values)
        var->set(QString::fromStdString(*text));
    _update_max();
}

void App::_save_state()
{
    save_config(settings_from_options(_option_texts()));
}

OptionTexts App::_option_texts() const
{
    const auto text = [](const ObservableValue& value) { return value.get().toStdString(); };
    return {text(input_var),   text(output_var), text(watermark_var), text(requested_var),
            text(pergrid_var), text(size_var),   text(upscale_var),   text(gap_var),
            text(bg_var),      text(prefix_var), text(startnum_var)};
}

}  // namespace quillmere
