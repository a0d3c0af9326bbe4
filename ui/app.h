#pragma once

#include <QImage>
#include <QMainWindow>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/job/job_params.h"
#include "engine/job/job_queue.h"
#include "engine/job/rgb_image.h"
#include "engine/options/option_texts.h"
#include "ui/dialogs.h"
#include "ui/observable_value.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QGridLayout;
class QTabWidget;
class QToolButton;

namespace quillmere {

class ChoiceBox;
class ElidedLabel;
class EstimateRunner;
class FlagCheckBox;
class FolderDrops;
class FullSizeWindow;
class GridWorker;
class LogPanel;
class LogSwitch;
class PreviewPager;
class PreviewSaver;
class PreviewView;
class SeedField;
struct PreviewPage;
class TextSpinBox;

// The main window: folder rows, grid options, the estimate, the action
// buttons, progress, status, log and preview. It builds a job record from its
// controls, starts one worker per job, and follows the worker only through the
// messages its pump takes off the job queue every 100 ms.
class App : public QMainWindow {
    Q_OBJECT
public:
    App();
    ~App() override;

    // Replaces the modal boxes and folder choosers (tests answer for the user).
    void set_dialogs(std::unique_ptr<Dialogs> replacement) { dialogs = std::move(replacement); }

    void status(const QString& text);
    void log_write(const QString& text);
    void log_clear();

    // Cancels a running job and waits until its thread has finished the grid
    // in progress, so that closing the program never cuts a file short.
    void finish_running_job();

    // What tests look at and work as the user would, as it stands now.
    struct Parts {
        ObservableValue& value(Option option) const { return *option_values[static_cast<std::size_t>(option)]; }

        std::array<ObservableValue*, kOptionCount> option_values;
        std::array<QLineEdit*, 3> folder_entries;  // input, output, watermark
        TextSpinBox* requested_spin;
        ChoiceBox* per_grid_choice;
        ChoiceBox* canvas_size_choice;
        ChoiceBox* upscale_choice;
        TextSpinBox* gap_spin;
        QLineEdit* background_entry;
        TextSpinBox* start_number_spin;
        TextSpinBox* digits_spin;
        FlagCheckBox* record_check;
        QLineEdit* record_file_entry;
        QPushButton* record_file_button;  // its "Browse…"
        FlagCheckBox* existing_check;
        SeedField* seed_field;
        FlagCheckBox* skip_check;
        ChoiceBox* fit_choice;
        FlagCheckBox* upright_check;
        FlagCheckBox* srgb_check;
        FlagCheckBox* heif_check;
        std::vector<QWidget*> mark_controls;  // the Watermark page's, row by row
        // Custom layout, its columns and rows, margin, format, quality, max file size.
        std::vector<QWidget*> shape_controls;
        QLabel* estimate_label;
        ElidedLabel* short_folders_label;  // the folders the watermarks leave short; empty for none
        QTabWidget* option_pages;
        QPushButton* preview_button;
        QPushButton* run_button;
        QPushButton* cancel_button;
        QPushButton* open_output_button;
        QProgressBar* progress_bar;
        ElidedLabel* status_label;
        LogPanel* log_panel;
        LogSwitch* log_switch;
        QGroupBox* preview_panel;
        PreviewView* preview_view;
        ElidedLabel* preview_line;
        QToolButton* previous_button;  // "◀"
        QToolButton* next_button;      // "▶"
        QToolButton* shuffle_button;
        QLineEdit* go_to_entry;              // "Go to grid K"
        QToolButton* save_preview_button;    // "Save preview as PNG…"
        PreviewPager* preview_pager;
        QLabel* preview_image;
        const QImage* preview_grid;  // the grid of the preview shown, as the worker made it
        FullSizeWindow* full_size_window;  // none before the first double-click on a preview
        JobQueue* queue;
        const CancelFlag* cancel_requested;
        GridWorker* worker;  // the job started last; none before the first
    };
    Parts parts();

Q_SIGNALS:
    // After every run of the capacity estimate whose outcome the label shows,
    // whether or not the label changed.
    void estimate_refreshed();

private:
    ObservableValue& value(Option option) { return values[static_cast<std::size_t>(option)]; }
    const ObservableValue& value(Option option) const { return values[static_cast<std::size_t>(option)]; }

    // Construction.
    void setup_theme();
    void set_icon();
    void build_ui();
    void build_menu();
    QWidget* build_project_area();
    QWidget* build_options();
    // A row of check boxes, one for each flag, each with its hover hint.
    QWidget* build_check_row(std::initializer_list<std::pair<Option, FlagCheckBox**>> checks);
    // The folders, the options, the buttons, the status and the log.
    QWidget* build_settings_column();
    QWidget* build_actions();
    QWidget* build_status_row();
    QWidget* build_preview_panel();
    QWidget* build_footer();
    void add_folder_row(QGridLayout* grid, int row, Option option, void (App::*choose)());
    // The folder chosen for `option`, starting at the one its entry names;
    // empty text when the user cancels.
    QString ask_for_folder(Option option, const QString& title);
    void choose_input_folder();
    void choose_output_folder();
    void choose_watermark_folder();
    // The list of grids' file, the chooser opening at the one the entry names.
    void choose_record_file();
    void show_about();
    void open_output_folder();
    void show_full_size_preview();

    // Settings.
    void load_settings();
    void save_settings();
    OptionTexts option_texts() const;

    // Jobs.
    // The job record of the options as they stand. Throws InvalidOptions
    // naming the first option that does not read.
    JobParams read_params(JobMode mode) const;
    // read_params(), or nothing after the box that says why.
    std::optional<JobParams> collect_params(JobMode mode);
    // The record, once the options read and the folders pass; else nothing,
    // after the box that says why.
    std::optional<JobParams> checked_params(JobMode mode);
    void set_upscale_from_choice(const QString& picked);
    // Locks the option controls and the start buttons while a job runs and
    // enables Cancel; the other way round when none runs.
    void set_running(bool running);
    // While no job runs: the custom layout's columns and rows while it is on,
    // else images per grid; the others are disabled, out of the Tab order.
    void enable_layout_controls();
    void start_run();
    // Shows grid 1 of the plan of the options as they stand, shuffled by
    // the seed typed, else by a new seed.
    void start_preview();
    // The same by a new seed, whatever the field holds.
    void shuffle_preview();
    void open_preview(bool new_shuffle);
    void start_worker(JobParams params);
    void cancel_job();
    void poll_queue();
    void handle_message(JobMessage& message);
    void show_skipped(const std::vector<std::string>& photos);

    // The preview, paged off the window's thread.
    void start_preview_pager();
    // The preview job of the options as they stand, shuffled by the seed
    // in its field. Throws std::exception with the line that says why there is none.
    JobParams preview_params();
    void show_page(const PreviewPage& page);
    void show_preview_failure(const QString& text);
    void clear_preview();
    // Shows the grid whose number the go-to entry holds, or says on the
    // preview line why there is none.
    void go_to_grid();
    // Saves the grid shown as a PNG where the user chooses, off the window's thread.
    void save_preview();
    // Enables the preview's tools that lead somewhere: paging, going to a
    // grid, saving the grid shown.
    void update_paging();

    // The capacity estimate, counted off the window's thread.
    void start_estimates();
    void update_estimate();

    // The option values, in the order of kOptions.
    std::array<ObservableValue, kOptionCount> values;

    // Controls that change after building.
    std::array<QLineEdit*, 3> folder_entries{};  // input, output, watermark
    TextSpinBox* requested_spin = nullptr;
    ChoiceBox* per_grid_choice = nullptr;
    ChoiceBox* canvas_size_choice = nullptr;
    ChoiceBox* upscale_choice = nullptr;
    TextSpinBox* gap_spin = nullptr;
    QLineEdit* background_entry = nullptr;
    TextSpinBox* start_number_spin = nullptr;
    TextSpinBox* digits_spin = nullptr;
    FlagCheckBox* record_check = nullptr;
    QLineEdit* record_file_entry = nullptr;
    QPushButton* record_file_button = nullptr;
    FlagCheckBox* existing_check = nullptr;
    SeedField* seed_field = nullptr;  // the shuffle of the next job; empty: a new one
    FlagCheckBox* skip_check = nullptr;
    ChoiceBox* fit_choice = nullptr;
    FlagCheckBox* upright_check = nullptr;
    FlagCheckBox* srgb_check = nullptr;
    FlagCheckBox* heif_check = nullptr;
    std::vector<QWidget*> mark_controls;  // the Watermark page's, row by row
    // Custom layout, its columns and rows, margin, format, quality, max file size.
    std::vector<QWidget*> shape_controls;
    TextSpinBox* layout_columns = nullptr;
    TextSpinBox* layout_rows = nullptr;
    QLabel* estimate_label = nullptr;
    ElidedLabel* short_folders_label = nullptr;
    QTabWidget* option_pages = nullptr;  // Grid, Photos, Output (option_pages.h)
    QPushButton* preview_button = nullptr;
    QPushButton* run_button = nullptr;
    QPushButton* cancel_button = nullptr;
    QPushButton* open_output_button = nullptr;
    QProgressBar* progress_bar = nullptr;
    ElidedLabel* status_label = nullptr;
    LogPanel* log_panel = nullptr;
    LogSwitch* log_switch = nullptr;
    QGroupBox* preview_panel = nullptr;
    PreviewView* preview_view = nullptr;
    ElidedLabel* preview_line = nullptr;  // "Grid k of N — <file>"
    QToolButton* previous_button = nullptr;
    QToolButton* next_button = nullptr;
    QToolButton* shuffle_button = nullptr;
    QLineEdit* go_to_entry = nullptr;
    QToolButton* save_preview_button = nullptr;
    PreviewPager* preview_pager = nullptr;
    PreviewSaver* preview_saver = nullptr;
    FullSizeWindow* full_size_window = nullptr;
    FolderDrops* folder_drops = nullptr;
    EstimateRunner* estimate_runner = nullptr;

    // Job state.
    std::shared_ptr<JobQueue> queue;
    std::shared_ptr<CancelFlag> cancel_requested;
    std::shared_ptr<GridWorker> worker;
    bool job_running = false;
    QString job_failure;  // why the running job failed, until its "done"; empty while it has not

    std::unique_ptr<Dialogs> dialogs;
    QImage preview_full_size;  // the grid of the preview shown, as the worker made it
    // The shuffle of the run started last, remembered in the settings file:
    // a run that keeps existing grids takes it again.
    std::optional<std::uint64_t> last_seed;
    // Where the last run saves its grids: the output folder's subfolder named
    // like the input folder. Open Output Folder opens it once a grid is saved.
    QString run_folder;
};

}  // namespace quillmere
