/*
 * Turns bursts of option changes into single estimates made on a second thread. A request raises
 * the generation, cancels older work and restarts the timer; when the timer fires, the options are
 * read on the window's thread and left in a one-place slot for the worker. The result returns as a
 * queued call, so the labels are touched only on the window's thread. The mutex guards just the
 * slot and the stop flag.
 */
#include "ui/estimate_runner.h"

#include <QLabel>
#include <filesystem>


namespace quillmere {

EstimateRunner::EstimateRunner(QLabel* label, std::function<OptionTexts()> read_options, QObject* parent,
                               Estimate estimate, QLabel* short_label)
    : QObject(parent),
      label_(label),
      short_label_(short_label),
      read_options_(std::move(read_options)),
      estimate_(estimate ? std::move(estimate)
                         : [](const OptionTexts& options, const CancelFlag& cancel) {
                               return estimate_grids(options, &cancel);
                           }),
      last_outcome_{label->text(), short_label ? short_label->text() : QString()},
      thread_([this] { work_loop(); })
{
    wait_.setSingleShot(true);
    wait_.setInterval(kWaitMs);
    connect(&wait_, &QTimer::timeout, this, &EstimateRunner::hand_over);
}

EstimateRunner::~EstimateRunner()
{
    // Raised before the join, which would otherwise wait for the whole estimate.
    if (handed_over_cancel_)
        handed_over_cancel_->store(true);
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    woken_.notify_one();
    thread_.join();
}

void EstimateRunner::request()
{
    ++generation_;
    if (handed_over_cancel_)
        handed_over_cancel_->store(true);
    label_->setText(kCountingText);
    wait_.start();
}

void EstimateRunner::hand_over()
{
    // Each piece of work gets its own flag, so cancelling an old one cannot touch its successor.
    handed_over_cancel_ = std::make_shared<CancelFlag>(false);
    Work work{generation_, read_options_(), handed_over_cancel_};
    {
        std::lock_guard lock(mutex_);
        // Replaces work the thread has not taken yet, so stale requests do not pile up.
        pending_ = std::move(work);
    }
    woken_.notify_one();
}

void EstimateRunner::show(std::uint64_t generation, const std::optional<Outcome>& outcome)
{
    // If request 4 arrives while 3 is being counted, the outcome of 3 is dropped here and
    // "counting…" stays.
    if (generation != generation_)
        return;
    if (outcome)
        last_outcome_ = *outcome;
    label_->setText(last_outcome_.figure);
    if (short_label_)
        short_label_->setText(last_outcome_.short_line);
    Q_EMIT refreshed();
}

void EstimateRunner::work_loop()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        // The condition is checked before sleeping, so a wake-up sent while the thread was
        // estimating is not lost.
        woken_.wait(lock, [this] { return stopping_ || pending_; });
        if (stopping_)
            return;
        const Work work = std::move(*pending_);
        pending_.reset();
        // Released while estimating, so that hand_over() and the destructor do not block the
        // window on the mutex.
        lock.unlock();

        std::optional<Outcome> outcome;
        try {
            const std::optional<EstimatedGrids> estimate = estimate_(work.options, *work.cancel);
            outcome = Outcome{
                QString::fromStdString(estimate_label(estimate ? std::optional(estimate->grids) : std::nullopt)),
                QString::fromStdString(estimate_short_line(estimate))};
        } catch (const std::filesystem::filesystem_error&) {
            // A watermark folder that exists but cannot be listed: no figure.
        }
        // Delivered even when cancelled: show() drops any outcome but the
        // newest request's. A call still queued when the runner goes is
        // dropped with it.
        QMetaObject::invokeMethod(
            this, [this, generation = work.generation, outcome] { show(generation, outcome); }, Qt::QueuedConnection);
        lock.lock();
    }
}

}  // namespace quillmere
