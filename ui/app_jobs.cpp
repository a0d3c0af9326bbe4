// Starting, following and cancelling jobs.

#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "engine/files/paths.h"
#include "engine/files/shuffle.h"
#include "engine/options/number_reading.h"
#include "engine/options/option_texts.h"
#include "engine/text/human_int.h"
#include "engine/worker/grid_worker.h"
#include "engine/worker/rgb_images.h"
#include "ui/app.h"
#include "ui/choice_box.h"
#include "ui/elided_label.h"
#include "ui/flag_check_box.h"
#include "ui/log_switch.h"
#include "ui/preview_view.h"
#include "ui/seed_field.h"
#include "ui/text_spin_box.h"

namespace quillmere {

namespace {

// The folder a run saves the grids of the input folder's own images in: the
// output folder's subfolder named like the input folder, as the worker names it.
QString folder_of_grids(const JobParams& params)
{
    const std::filesystem::path folder =
        path_from_text(params.output_path) / path_from_text(params.input_path).filename();
    return QDir(QString::fromStdString(path_text(folder))).absolutePath();
}

}  // namespace

JobParams App::read_params(JobMode mode) const
{
    const OptionTexts texts = option_texts();
    JobParams params = collect_job_params(texts, mode);
    params.seed = seed_field->seed();
    // The engine takes a size that does not read as the initial one; typed
    // into the window, it is refused as the batch command refuses it.
    if (!read_canvas_size(texts[Option::size]))
        throw InvalidOptions(std::string(option_row(Option::size).label) + ": \"" + texts[Option::size] +
                             "\" is not a width x height in pixels, such as 1080x1920.");
    return params;
}

std::optional<JobParams> App::collect_params(JobMode mode)
{
    try {
        return read_params(mode);
    } catch (const InvalidOptions& error) {
        dialogs->show_error(this, "Invalid Options", QString::fromStdString(error.what()));
        return std::nullopt;
    }
}

void App::set_upscale_from_choice(const QString& picked)
{
    value(Option::upscale).set(QString::number(read_decimal(picked.toStdString()).value_or(1.0), 'f', 1));
}

void App::set_running(bool running)
{
    job_running = running;
    const std::initializer_list<QWidget*> option_controls = {
        requested_spin, per_grid_choice, canvas_size_choice, upscale_choice, gap_spin,   background_entry,
        start_number_spin, digits_spin,  record_check,       existing_check, seed_field, skip_check,     fit_choice, upright_check,
        srgb_check,     heif_check};
    for (QWidget* control : option_controls)
        control->setEnabled(!running);
    for (const auto* controls : {&mark_controls, &shape_controls}) {
        for (QWidget* control : *controls)
            control->setEnabled(!running);
    }
    enable_layout_controls();
    run_button->setEnabled(!running);
    preview_button->setEnabled(!running);
    cancel_button->setEnabled(running);
    update_paging();
}

void App::enable_layout_controls()
{
    const bool custom = is_flag_on(option_texts(), Option::layout);
    per_grid_choice->setEnabled(!job_running && !custom);
    layout_columns->setEnabled(!job_running && custom);
    layout_rows->setEnabled(!job_running && custom);
}

std::optional<JobParams> App::checked_params(JobMode mode)
{
    std::optional<JobParams> params = collect_params(mode);
    if (!params)
        return std::nullopt;
    if (const std::string problem = check_job_folders(*params); !problem.empty()) {
        dialogs->show_error(this, "Error", QString::fromStdString(problem));
        return std::nullopt;
    }
    return params;
}

void App::start_run()
{
    std::optional<JobParams> params = checked_params(JobMode::run);
    if (!params)
        return;
    // What was previewed is what is saved: the run shuffles as the preview
    // did, or by the seed typed. Else a run that keeps the grids already
    // there finishes the last run, so it shuffles as that one did; any other
    // shuffles afresh.
    QString seed_line;
    if (params->seed) {
        seed_line = (seed_field->typed() ? QString("Using the seed typed, %1.\n")
                                         : QString("Using the previewed shuffle, seed %1.\n"))
                        .arg(*params->seed);
    } else if (params->existing == ExistingGrids::skip && last_seed) {
        params->seed = last_seed;
        seed_line = QString("Keeping the grids already there; using the shuffle of the last run, seed %1.\n")
                        .arg(*last_seed);
    } else {
        params->seed = draw_seed();
    }
    last_seed = params->seed;
    seed_field->show_last_run(last_seed);
    save_settings();
    run_folder = folder_of_grids(*params);
    open_output_button->setEnabled(false);
    set_running(true);
    cancel_requested->store(false);
    log_clear();
    if (!seed_line.isEmpty())
        log_write(seed_line);
    // A preview from before shows no grid of this run, and none is made while it runs.
    clear_preview();
    status("Working…");
    progress_bar->setRange(0, 100);
    progress_bar->setValue(0);
    start_worker(std::move(*params));
}

void App::start_worker(JobParams params)
{
    worker = std::make_shared<GridWorker>(std::move(params), queue, cancel_requested);
    worker->start();
}

void App::cancel_job()
{
    if (!worker || !worker->is_alive())
        return;
    cancel_requested->store(true);
    status("Cancelling…");
}

void App::poll_queue()
{
    // The next pass is armed only once this one is over, so a modal error box
    // opened below can never let a second pass run inside this one.
    while (std::optional<JobMessage> message = queue->try_take())
        handle_message(*message);
    QTimer::singleShot(100, this, &App::poll_queue);
}

void App::handle_message(JobMessage& message)
{
    if (auto* line = std::get_if<LogMessage>(&message)) {
        log_write(QString::fromStdString(line->text) + "\n");
    } else if (auto* progress = std::get_if<ProgressMessage>(&message)) {
        progress_bar->setRange(0, progress->total > 0 ? progress->total : 1);
        progress_bar->setValue(progress->done);
        if (progress->done > 0)  // only a run saves grids
            open_output_button->setEnabled(true);
        status(progress->total > 0 ? QString("Progress: %1/%2").arg(progress->done).arg(progress->total)
                                   : QString("Working…"));
    } else if (auto* planning = std::get_if<PlanningMessage>(&message)) {
        // A report sent before a cancel must not hide "Cancelling…".
        if (!cancel_requested->load())
            status(QString::fromStdString(planning_text(*planning)));
    } else if (auto* error = std::get_if<ErrorMessage>(&message)) {
        // The log keeps why the job ended, after the box is closed.
        job_failure = QString::fromStdString(error->text);
        log_write(job_failure + "\n");
        log_switch->open();
        status("Failed: " + job_failure);
        dialogs->show_error(this, "Error", job_failure);
    } else if (auto* done = std::get_if<DoneMessage>(&message)) {
        // A completed run has saved what was previewed; the next shuffles anew.
        if (!done->cancelled && worker && worker->params().mode == JobMode::run)
            seed_field->show_seed(std::nullopt);
        if (!job_failure.isEmpty()) {
            status("Failed: " + job_failure);
            job_failure.clear();
        } else if (done->cancelled) {
            status("Cancelled");
        } else if (done->total == 0) {
            status("Done.");
        } else {
            // Skipped grids are done with too: the bar ends full.
            progress_bar->setValue(progress_bar->maximum());
            status(QString("Done. Created %1 grid(s)%2.")
                       .arg(QString::fromStdString(human_int(done->done - done->kept)),
                            done->kept > 0 ? QString("; %1 kept").arg(QString::fromStdString(human_int(done->kept)))
                                           : QString()));
        }
        set_running(false);
        show_skipped(done->skipped_photos);
    }
}

void App::show_skipped(const std::vector<std::string>& photos)
{
    if (photos.empty())
        return;
    QString text = QString("%1 grid(s) were left out because a photo could not be read:\n")
                       .arg(QString::fromStdString(human_int(static_cast<long long>(photos.size()))));
    for (const std::string& photo : photos)
        text += "\n" + QString::fromStdString(photo);
    dialogs->show_info(this, "Skipped Grids", text);
}

}  // namespace quillmere
