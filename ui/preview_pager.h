#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "engine/job/job_params.h"
#include "engine/job/option_table.h"
#include "engine/worker/preview_maker.h"

namespace quillmere {

// One grid of the previewed plan, ready to show.
struct PreviewPage {
    int grid = 1;    // its place in the plan, counted from 1
    int total = 1;   // the grids of the plan
    QString line;    // "Grid k of N — <file>"
    QImage full;     // as the run makes it before saving
    QImage shown;    // the copy the panel fits its picture from: `full` itself, or a narrower one
};

// Pages through the grids of one plan, the plan a run with the same options
// and seed carries out. Each grid is made when it is asked for, one at a
// time, off the window's thread (PreviewMaker); the last few are kept, so
// paging back shows them at once. A change of options re-makes the grid
// shown once the options have stayed unchanged for a moment; a change that
// moves photos between grids starts again at grid 1.
class PreviewPager : public QObject {
    Q_OBJECT
public:
    // How long options must stay unchanged before the preview follows them.
    static constexpr int kSettleMs = 300;
    // The grids kept for paging back.
    static constexpr int kKeptGrids = 4;
    // The widest copy of a grid the panel fits its picture from.
    static constexpr int kMostShownWidth = 2048;

    // `read_params` gives the preview job of the options as they stand, with
    // the seed to keep; it throws std::exception with a line that says why
    // the options cannot be previewed.
    explicit PreviewPager(std::function<JobParams()> read_params, QObject* parent = nullptr);

    // Shows grid 1 of the plan of `params`.
    void open(JobParams params);
    // Forgets the plan and its grids, and stops the grid in progress.
    void close();
    bool is_open() const { return open_; }

    // Shows grid `grid` of the plan, within its first and last.
    void show_grid(int grid);
    void step(int by) { show_grid(wanted_ + by); }
    void show_last() { show_grid(total_); }

    void options_changed(PreviewChange change);

    int wanted_grid() const { return wanted_; }
    // The job of the plan paged through, with its seed.
    const JobParams& params() const { return params_; }
    // The plan's grids; 0 until the first grid of a plan is known.
    int total() const { return total_; }
    // How many grids have been begun for the preview.
    int grids_made() const { return maker_.grids_begun(); }

Q_SIGNALS:
    void page_ready(const PreviewPage& page);
    // The line above the picture, while the picture waits or when it failed.
    void line_changed(const QString& text);
    // The options as they stand do not read, for the reason `text`: the grid
    // shown stays, made with the options from before, until they read again.
    void options_unreadable(const QString& text);
    // A line for the log.
    void noted(const QString& text);
    void failed(const QString& text);

private:
    void replan();
    void request(int grid);
    void take_outcomes();
    void receive(PreviewOutcome outcome);
    const PreviewPage* kept(int grid) const;
    void waiting_line();

    std::function<JobParams()> read_params_;
    QTimer settle_;
    bool open_ = false;
    PreviewChange pending_ = PreviewChange::nothing;  // the most a re-plan to come follows
    bool unreadable_ = false;  // the options did not read at the last re-plan
    JobParams params_;
    std::uint64_t plan_id_ = 0;
    int wanted_ = 1;
    int total_ = 0;
    int shown_grid_ = 0;  // the grid shown last; 0: none
    QString shown_line_;  // of the grid shown last
    std::deque<PreviewPage> kept_;  // the newest first
    PreviewMaker maker_;  // last: its thread ends before the rest goes
};

}  // namespace quillmere
