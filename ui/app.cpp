/*
 * Sets up the main window and holds its simpler actions: folder and file choosers, status and log
 * output, ending a job, and moving settings between the file and the controls. The option values
 * are the shared state: choosers and loaded settings write to them, and saving reads them back. A
 * worker runs on its own thread, sharing a cancel flag with the window, and a timer starts the
 * polling of the job queue. Construction order matters, since later steps use widgets and values
 * made by earlier ones.
 */
#include "ui/app.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>
#include <QLabel>
#include <QTabWidget>

#include "engine/worker/grid_worker.h"
#include "ui/elided_label.h"
#include "settings/settings_file.h"
#include "ui/app_constants.h"
#include "ui/full_size_window.h"
#include "ui/log_panel.h"
#include "ui/option_pages.h"
#include "ui/preview_view.h"
#include "ui/qt_text.h"
#include "ui/remembered_seed.h"
#include "ui/seed_field.h"

namespace quillmere {

App::App() : dialogs(std::make_unique<Dialogs>())
{
    setWindowTitle(APP_TITLE);
    set_icon();
    resize(980, 700);
    setMinimumSize(940, 660);
    // Fills the values before build_ui(), so the controls are built on texts that already read.
    for (const OptionRow& row : kOptions)
        value(row.option).set(qt_text(row.initial));
    setup_theme();
    build_ui();
    start_estimates();
    start_preview_pager();
    // Has to follow build_ui(), because it uses the option pages and the seed field.
    load_settings();
    queue = std::make_shared<JobQueue>();
    cancel_requested = std::make_shared<CancelFlag>(false);
    // Fires once, and only when the event loop runs, by which time the queue above exists. Passing
    // this as context drops the call if the window is destroyed first.
    QTimer::singleShot(100, this, &App::poll_queue);
}

App::~App() = default;

// Returns a snapshot of plain pointers that own nothing. The worker and the full-size window are
// made later and a worker can be replaced, so take the parts again after starting a job instead of
// keeping an old copy. It needs a built window, since preview_view is dereferenced.
App::Parts App::parts()
{
    Parts parts{};
    // Stored by the option's enum value, the same index Parts::value() uses.
    for (const OptionRow& row : kOptions)
        parts.option_values[static_cast<std::size_t>(row.option)] = &value(row.option);
    parts.folder_entries = folder_entries;
    parts.requested_spin = requested_spin;
    parts.per_grid_choice = per_grid_choice;
    parts.canvas_size_choice = canvas_size_choice;
    parts.upscale_choice = upscale_choice;
    parts.gap_spin = gap_spin;
    parts.background_entry = background_entry;
    parts.start_number_spin = start_number_spin;
    parts.digits_spin = digits_spin;
    parts.record_check = record_check;
    parts.record_file_entry = record_file_entry;
    parts.record_file_button = record_file_button;
    parts.existing_check = existing_check;
    parts.seed_field = seed_field;
    parts.skip_check = skip_check;
    parts.fit_choice = fit_choice;
    parts.upright_check = upright_check;
    parts.srgb_check = srgb_check;
    parts.heif_check = heif_check;
    parts.mark_controls = mark_controls;
    parts.shape_controls = shape_controls;
    parts.estimate_label = estimate_label;
    parts.short_folders_label = short_folders_label;
    parts.option_pages = option_pages;
    parts.preview_button = preview_button;
    parts.run_button = run_button;
    parts.cancel_button = cancel_button;
    parts.open_output_button = open_output_button;
    parts.progress_bar = progress_bar;
    parts.status_label = status_label;
    parts.log_panel = log_panel;
    parts.log_switch = log_switch;
    parts.preview_panel = preview_panel;
    parts.preview_view = preview_view;
    parts.preview_image = preview_view->picture_label();
    parts.preview_line = preview_line;
    parts.previous_button = previous_button;
    parts.next_button = next_button;
    parts.shuffle_button = shuffle_button;
    parts.go_to_entry = go_to_entry;
    parts.save_preview_button = save_preview_button;
    parts.preview_pager = preview_pager;
    parts.preview_grid = &preview_full_size;
    parts.full_size_window = full_size_window;
    parts.queue = queue.get();
    parts.cancel_requested = cancel_requested.get();
    parts.worker = worker.get();
    return parts;
}

void App::status(const QString& text)
{
    status_label->setText(text);
}

void App::log_write(const QString& text)
{
    log_panel->append_at_end(text);
}

void App::log_clear()
{
    log_panel->clear();
}

void App::finish_running_job()
{
    // Covers both no job so far, where worker is null, and a last job that has already ended.
    if (!worker || !worker->is_alive())
        return;
    // Raised before the join; the other way round, join() would sit through the whole remaining
    // job.
    cancel_requested->store(true);
    // Blocks the window's thread, so messages the worker posts meanwhile stay in the queue.
    worker->join();
}

QString App::ask_for_folder(Option option, const QString& title)
{
    return dialogs->choose_folder(this, title, value(option).get().trimmed());
}

void App::choose_input_folder()
{
    const QString folder = ask_for_folder(Option::input, "Select Input Folder");
    // An empty answer means the user cancelled, and the entry keeps what it held.
    if (folder.isEmpty())
        return;
    value(Option::input).set(folder);
    // The input chooser asks for a new estimate itself, which the output and watermark choosers
    // below do not do.
    update_estimate();
}

void App::choose_output_folder()
{
    if (const QString folder = ask_for_folder(Option::output, "Select Output Folder"); !folder.isEmpty())
        value(Option::output).set(folder);
}

void App::choose_watermark_folder()
{
    if (const QString folder = ask_for_folder(Option::watermark, "Select Watermark Folder"); !folder.isEmpty())
        value(Option::watermark).set(folder);
}

void App::choose_record_file()
{
    // An entry that names no file yet opens the chooser at the output folder.
    QString start = value(Option::record_file).get().trimmed();
    // An entry of blanks counts as empty after trimming. If the output folder is empty too, the
    // chooser simply gets an empty start.
    if (start.isEmpty())
        start = value(Option::output).get().trimmed();
    const QString file = dialogs->choose_file_to_save(this, "Save the List of Grids As", start, "csv");
    if (!file.isEmpty())
        value(Option::record_file).set(file);
}

void App::show_about()
{
    // One arg() call with three texts fills all the places at once, so a percent sign followed by
    // a digit in one of them is not taken for another place.
    dialogs->show_info(this, "About",
                       QString("%1\n\n%2\n\nWebsite: %3").arg(APP_TITLE, COPYRIGHT_TEXT, MAIN_SITE_URL));
}

void App::open_output_folder()
{
    // When the folder cannot be opened, the status line gives its path, so the user can still go
    // there by hand.
    if (!dialogs->open_folder(run_folder))
        status("No file manager answered; the grids are in " + QDir::toNativeSeparators(run_folder));
}

void App::show_full_size_preview()
{
    // Made on the first call and reused afterwards; as its parent, this window deletes it.
    if (!full_size_window)
        full_size_window = new FullSizeWindow(this);
    full_size_window->show_image(preview_full_size);
}

void App::load_settings()
{
    // Every value is written, restored or not, so the estimate counts the
    // restored folders once the writes have settled.
    const SettingsRecord cfg = load_config();
    const OptionTexts restored = options_from_settings(cfg);
    for (const OptionRow& row : kOptions)
        value(row.option).set(QString::fromStdString(restored[row.option]));
    option_pages->setCurrentIndex(remembered_page(cfg));
    // The seed is only shown as that of the last run; when none is stored, last_seed stays empty
    // and save_settings() writes none.
    last_seed = remembered_seed(cfg);
    seed_field->show_last_run(last_seed);
}

// Builds a fresh record from the options, then adds the open page and the seed, the parts of the
// state that are not options. Each has its counterpart in load_settings(), so something new to
// remember needs a line in both.
void App::save_settings()
{
    SettingsRecord cfg = settings_from_options(option_texts());
    remember_page(cfg, option_pages->currentIndex());
    if (last_seed)
        remember_seed(cfg, *last_seed);
    save_config(cfg);
}

// The reverse of the loop in load_settings(): toStdString() gives UTF-8, which fromStdString()
// reads back, so texts beyond ASCII survive the round trip.
OptionTexts App::option_texts() const
{
    OptionTexts texts;
    for (const OptionRow& row : kOptions)
        texts[row.option] = value(row.option).get().toStdString();
    return texts;
}

}  // namespace quillmere
