// Starting, following and cancelling jobs.

#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QLineEdit>
#include <QTimer>
#include <cmath>

#include "engine/options/number_reading.h"
#include "engine/options/option_texts.h"
#include "engine/pixels/resize.h"
#include "engine/text/human_int.h"
#include "engine/worker/grid_worker.h"
#include "ui/app.h"
#include "ui/choice_box.h"
#include "ui/text_spin_box.h"

namespace quillmere {

std::optional<JobParams> App::_collect_params(JobMode mode)
{
    try {
        return collect_job_params(_option_texts(), mode);
    } catch (const InvalidOptions& error) {
        dialogs_->show_error(this, "Invalid Options", QString::fromStdString(error.what()));
        return std::nullopt;
    }
}

void App::_set_upscale_from_combo(const QString& picked)
{
    upscale_var.set(QString::number(read_decimal(picked.toStdString()).value_or(1.0), 'f', 1));
}

void App::_lock(bool running)
{
    for (QWidget* control : std::initializer_list<QWidget*>{sp1, cb_per, cb_size, cb_up, sp_gap, ent_bg, sp_start})
        control->setEnabled(!running);
    btn_run->setEnabled(!running);
    btn_preview->setEnabled(!running);
    btn_cancel->setEnabled(running);
}

std::optional<JobParams> App::_checked_params(JobMode mode)
{
    std::optional<JobParams> params = _collect_params(mode);
    if (!params)
        return std::nullopt;
    if (const std::string problem = check_job_folders(*params); !problem.empty()) {
        dialogs_->show_error(this, "Error", QString::fromStdString(problem));
        return std::nullopt;
    }
    return params;
}

void App::_run()
{
    std::optional<JobParams> params = _checked_params(JobMode::run);
    if (!params)
        return;
    _save_state();
    _lock(true);
    cancel_event->store(false);
    log_clear();
    status("Working…");
    pb->setRange(0, 100);
    pb->setValue(0);
    _start_worker(std::move(*params));
}

void App::_preview()
{
    std::optional<JobParams> params = _checked_params(JobMode::preview);
    if (!params)
        return;
    _lock(true);
    cancel_event->store(false);
    status("Generating preview…");
    _start_worker(std::move(*params));
}

void App::_start_worker(JobParams params)
{
    worker = std::make_shared<GridWorker>(std::move(params), queue, cancel_event);
    worker->start();
}

void App::_cancel()
{
    if (!worker || !worker->is_alive())
        return;
    cancel_event->store(true);
    status("Cancelling…");
}

void App::_poll_queue()
{
    // The next pass is armed only once this one is over, so a modal error box
    // opened below can never let a second pass run inside this one.
    while (std::optional<JobMessage> message = queue->try_take())
        _handle(*message);
    QTimer::singleShot(100, this, &App::_poll_queue);
}

void App::_handle(JobMessage& message)
{
    if (auto* line = std::get_if<LogMessage>(&message)) {
        log_write(QString::fromStdString(line->text) + "\n");
    } else if (auto* progress = std::get_if<ProgressMessage>(&message)) {
        pb->setRange(0, progress->total > 0 ? progress->total : 1);
        pb->setValue(progress->done);
        status(progress->total > 0 ? QString("Progress: %1/%2").arg(progress->done).arg(progress->total)
                                   : QString("Working…"));
    } else if (auto* preview = std::get_if<PreviewMessage>(&message)) {
        _show_preview(preview->image);
        status("Preview ready");
    } else if (auto* error = std::get_if<ErrorMessage>(&message)) {
        dialogs_->show_error(this, "Error", QString::fromStdString(error->text));
        status("Error");
    } else if (auto* done = std::get_if<DoneMessage>(&message)) {
        if (done->cancelled)
            status("Cancelled");
        else if (done->total == 0)
            status("Done.");
        else
            status(QString("Done. Created %1 grid(s).").arg(QString::fromStdString(human_int(done->done))));
        _lock(false);
    }
}

void App::_show_preview(const RgbImage& image)
{
    int target_width = preview_panel->width();
    if (target_width < 100)
        target_width = 400;
    const double factor = static_cast<double>(target_width) / image.width;
    const auto width = static_cast<int>(image.width * factor);
    const auto height = static_cast<int>(image.height * factor);
    if (width < 1 || height < 1) {
        log_write("⚠ The preview is too wide to show.\n");
        return;
    }
    const RgbImage scaled = to_rgb_image(resize_exact(from_rgb_image(image), width, height));
    const QImage shown(scaled.pixels.data(), scaled.width, scaled.height, scaled.width * 3, QImage::Format_RGB888);
    _preview_photo = QPixmap::fromImage(shown);  // converts, so `scaled` may go
    preview_imglabel->setPixmap(_preview_photo);
}

}  // namespace quillmere
