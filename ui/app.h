#pragma once

#include <QMainWindow>
#include <QPixmap>
#include <memory>

#include "engine/job/job_params.h"
#include "engine/job/job_queue.h"
#include "engine/options/option_texts.h"
#include "engine/pixels/rgb_image.h"
#include "ui/dialogs.h"
#include "ui/observable_value.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QGridLayout;

namespace quillmere {

class ChoiceBox;
class GridWorker;
class TextSpinBox;

// The main window: folder rows, grid options, the estimate, the three action
// buttons, progress, status, log and preview. It builds a job record from its
// controls, starts one worker per job, and follows the worker only through the
// messages its pump takes off the job queue every 100 ms.
class App : public QMainWindow {
    Q_OBJECT
public:
    App();
    ~App() override;

    // Replaces the modal boxes and folder choosers (tests answer for the user).
    void set_dialogs(std::unique_ptr<Dialogs> dialogs) { dialogs_ = std::move(dialogs); }

    void status(const QString& text);
    void log_write(const QString& text);
    void log_clear();

    // Cancels a running job and waits until its thread has finished the grid
    // in progress, so that closing the program never cuts a file short.
    void finish_running_job();

    // Observable values of the option controls.
    ObservableValue input_var, output_var, watermark_var;
    ObservableValue requested_var{"100"}, pergrid_var{"2"}, size_var{"600x1200"}, upscale_var{"1.0"};
    ObservableValue gap_var{"0"}, bg_var{"#000000"}, prefix_var, startnum_var{"1"};

    // Controls that change after building.
    TextSpinBox* sp1 = nullptr;
    ChoiceBox* cb_per = nullptr;
    ChoiceBox* cb_size = nullptr;
    ChoiceBox* cb_up = nullptr;
    TextSpinBox* sp_gap = nullptr;
    QLineEdit* ent_bg = nullptr;
    TextSpinBox* sp_start = nullptr;
    QLabel* max_label = nullptr;
    QPushButton* btn_preview = nullptr;
    QPushButton* btn_run = nullptr;
    QPushButton* btn_cancel = nullptr;
    QProgressBar* pb = nullptr;
    QLabel* lbl_status = nullptr;
    QPlainTextEdit* log = nullptr;
    QGroupBox* preview_panel = nullptr;
    QLabel* preview_imglabel = nullptr;

    // Job state.
    std::shared_ptr<JobQueue> queue;
    std::shared_ptr<CancelFlag> cancel_event;
    std::shared_ptr<GridWorker> worker;

Q_SIGNALS:
    // After every run of the capacity estimate, whether or not the label changed.
    void estimate_refreshed();

private:
    // Construction.
    void _setup_theme();
    void _set_icon();
    void _build_ui();
    void _build_menu();
    QWidget* _build_project_area();
    QWidget* _build_options();
    QWidget* _build_actions();
    QWidget* _build_status_row();
    QWidget* _build_split_pane();
    QWidget* _build_footer();
    std::pair<QLineEdit*, QPushButton*> _row(QGridLayout* parent, int r, const QString& text, ObservableValue& var,
                                              void (App::*cmd)());
    void _select_input();
    void _select_output();
    void _select_watermark();
    void _show_about();

    // Settings.
    void _load_state();
    void _save_state();
    OptionTexts _option_texts() const;

    // Jobs.
    std::optional<JobParams> _collect_params(JobMode mode);
    // The record, once the options read and the folders pass; else nothing,
    // after the box that says why.
    std::optional<JobParams> _checked_params(JobMode mode);
    void _set_upscale_from_combo(const QString& picked);
    void _lock(bool running = true);
    void _run();
    void _preview();
    void _start_worker(JobParams params);
    void _cancel();
    void _poll_queue();
    void _handle(JobMessage& message);
    void _show_preview(const RgbImage& image);

    // The capacity estimate.
    void _update_max();

    std::unique_ptr<Dialogs> dialogs_;
    QPixmap _preview_photo;
};

}  // namespace quillmere
