/*
 * Runs one save at a time on a spare thread and brings its result back to this object's thread.
 * saving_ is read and written only on that side, so it needs no lock, and save() belongs there
 * too. The task shares just the cancel flag, and its future lets the destructor wait for it.
 */
#include "ui/preview_saver.h"

#include <exception>
#include <future>
#include <utility>

#include "engine/files/paths.h"
#include "engine/threads/spare_threads.h"
#include "engine/worker/preview_file.h"

namespace quillmere {

PreviewSaver::~PreviewSaver()
{
    // The task reaches this object to report: it must be over first.
    cancel_->store(true);
    // The future is not valid if no save was ever started.
    if (done_.valid())
        done_.wait();
}

void PreviewSaver::save(RgbImage grid, JobParams params, std::uint64_t seed, const QString& file)
{
    if (saving_)
        return;
    saving_ = true;
    // A packaged_task can only be moved; the shared pointer lets the lambda that runs it be
    // copied.
    auto task = std::make_shared<std::packaged_task<void()>>(
        [this, grid = std::move(grid), params = std::move(params), seed, file, cancel = cancel_] {
            QString why;
            try {
                save_preview_grid(grid, params, seed, path_from_text(file.toStdString()), cancel.get());
            } catch (const JobCancelled&) {
                return;  // the saver is going away
            } catch (const std::exception& error) {
                why = QString::fromStdString(error.what());
            }
            QMetaObject::invokeMethod(
                this,
                [this, file, why] {
                    // Cleared before the signal, so a slot connected to it can start the next save
                    // at once.
                    saving_ = false;
                    if (why.isEmpty())
                        Q_EMIT saved(file);
                    else
                        Q_EMIT failed(why);
                },
                Qt::QueuedConnection);
        });
    done_ = task->get_future();
    run_on_spare_thread([task] { (*task)(); });
}

}  // namespace quillmere
