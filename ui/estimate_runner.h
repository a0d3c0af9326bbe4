#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/estimate/capacity_estimate.h"
#include "engine/job/job_queue.h"
#include "engine/job/option_table.h"

class QLabel;

namespace quillmere {

// Keeps the capacity estimate's label current without holding up the window.
// Each request() shows "counting…" and restarts a short wait; when the wait
// ends, the options of that moment are estimated on the runner's own thread,
// and the label shows the figure once it is back on the window's thread,
// with the folders the watermarks leave short on a line of their own. A
// request cancels the estimate still running for an older one, whose walk
// stops at its next folder, and only the newest request's figure is shown.
class EstimateRunner : public QObject {
    Q_OBJECT
public:
    // Estimates `options`; once `cancel` is raised, any answer will do. May
    // throw std::filesystem::filesystem_error, as estimate_capacity() does.
    using Estimate =
        std::function<std::optional<EstimatedGrids>(const OptionTexts& options, const CancelFlag& cancel)>;

    // How long the options must stay unchanged before they are estimated.
    static constexpr int kWaitMs = 250;
    static constexpr const char* kCountingText = "Max grids available: counting…";

    // Estimates with estimate_grids() unless told otherwise. `short_label`,
    // when given, shows the folders left short (estimate_short_line()).
    EstimateRunner(QLabel* label, std::function<OptionTexts()> read_options, QObject* parent = nullptr,
                   Estimate estimate = {}, QLabel* short_label = nullptr);
    // Cancels the estimate that runs and waits for the thread, which ends at
    // the walk's next folder.
    ~EstimateRunner() override;

    // The options the estimate reads have changed: estimate them afresh.
    void request();

Q_SIGNALS:
    // After each estimate whose outcome the label shows, whether or not its
    // text changed.
    void refreshed();

private:
    struct Work {
        std::uint64_t generation;
        OptionTexts options;
        std::shared_ptr<CancelFlag> cancel;
    };

    // What the labels show of one estimate.
    struct Outcome {
        QString figure;
        QString short_line;
    };

    // On the window's thread.
    void hand_over();
    // `outcome` is nothing when the watermark folder could not be listed:
    // the labels then go back to the last outcome they showed.
    void show(std::uint64_t generation, const std::optional<Outcome>& outcome);
    // The runner's thread.
    void work_loop();

    QLabel* label_;
    QLabel* short_label_;
    std::function<OptionTexts()> read_options_;
    Estimate estimate_;
    QTimer wait_;
    Outcome last_outcome_;
    // The newest request; an outcome of any other is stale.
    std::uint64_t generation_ = 0;
    // The cancel flag of the work handed over last.
    std::shared_ptr<CancelFlag> handed_over_cancel_;

    std::mutex mutex_;
    std::condition_variable woken_;
    std::optional<Work> pending_;  // handed over, not yet taken by the thread
    bool stopping_ = false;
    std::thread thread_;  // last, so that it starts once everything it uses is built
};

}  // namespace quillmere
