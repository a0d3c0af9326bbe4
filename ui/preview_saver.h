#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <future>
#include <memory>

#include "engine/job/job_params.h"
#include "engine/job/job_queue.h"
#include "engine/job/rgb_image.h"

namespace quillmere {

// Saves a previewed grid as a PNG off the window's thread, one at a time:
// checking the place takes a walk of the job's folders (save_preview_grid()).
class PreviewSaver : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Stops a save in progress before it writes, or waits until it has written.
    ~PreviewSaver() override;

    bool is_saving() const { return saving_; }

    // Starts saving `grid` of the job `params` shuffled by `seed` at `file`;
    // saved() or failed() follows on this object's thread. Ignored while a
    // save is in progress.
    void save(RgbImage grid, JobParams params, std::uint64_t seed, const QString& file);

Q_SIGNALS:
    void saved(const QString& file);
    void failed(const QString& why);

private:
    std::shared_ptr<CancelFlag> cancel_ = std::make_shared<CancelFlag>(false);
    std::future<void> done_;
    bool saving_ = false;
};

}  // namespace quillmere
