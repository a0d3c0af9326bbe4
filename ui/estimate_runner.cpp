#include "ui/estimate_runner.h"

#include <QLabel>
#include <filesystem>

#include "engine/estimate/capacity_estimate.h"

namespace quillmere {

EstimateRunner::EstimateRunner(QLabel* label, std::function<OptionTexts()> read_options, QObject* parent,
                               Estimate estimate)
    : QObject(parent),
      label_(label),
      read_options_(std::move(read_options)),
      estimate_(estimate ? std::move(estimate)
                         : [](const OptionTexts& options, const CancelFlag& cancel) {
                               return estimate_capacity(options, &cancel);
                           }),
      last_figure_(label->text()),
      thread_([this] { work_loop(); })
{
    wait_.setSingleShot(true);
    wait_.setInterval(kWaitMs);
    connect(&wait_, &QTimer::timeout, this, &EstimateRunner::hand_over);
}

EstimateRunner::~EstimateRunner()
{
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
    handed_over_cancel_ = std::make_shared<CancelFlag>(false);
    Work work{generation_, read_options_(), handed_over_cancel_};
    {
        std::lock_guard lock(mutex_);
        pending_ = std::move(work);
    }
    woken_.notify_one();
}

void EstimateRunner::show(std::uint64_t generation, const std::optional<QString>& text)
{
    if (generation != generation_)
        return;
    if (text)
        last_figure_ = *text;
    label_->setText(last_figure_);
    Q_EMIT refreshed();
}

void EstimateRunner::work_loop()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        woken_.wait(lock, [this] { return stopping_ || pending_; });
        if (stopping_)
            return;
        const Work work = std::move(*pending_);
        pending_.reset();
        lock.unlock();

        std::optional<QString> text;
        try {
            text = QString::fromStdString(estimate_label(estimate_(work.options, *work.cancel)));
        } catch (const std::filesystem::filesystem_error&) {
            // A watermark folder that exists but cannot be listed: no figure.
        }
        // Delivered even when cancelled: show() drops any outcome but the
        // newest request's. A call still queued when the runner goes is
        // dropped with it.
        QMetaObject::invokeMethod(
            this, [this, generation = work.generation, text] { show(generation, text); }, Qt::QueuedConnection);
        lock.lock();
    }
}

}  // namespace quillmere
