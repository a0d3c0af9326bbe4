#include "cli/batch_run.h"

#include <cstdio>
#include <memory>
#include <string>
#include <variant>

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

#include "engine/files/paths.h"
#include "engine/job/job_queue.h"
#include "engine/worker/grid_worker.h"
#include "engine/worker/rgb_images.h"

namespace quillmere {

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

void write_line(std::FILE* stream, const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

// A one-line bar on stderr, drawn only when stderr is a terminal: while the
// job plans, how far its walk has got; then the grids done. Log lines go to
// stdout, so the line is taken down before each and drawn again after.
class ProgressBar {
public:
    ProgressBar() : live_(isatty(fileno(stderr)) != 0) {}

    void show(int done, int total)
    {
        done_ = done;
        total_ = total;
        planning_.clear();
        draw();
    }

    void show_planning(const PlanningMessage& so_far)
    {
        planning_ = planning_text(so_far);
        draw();
    }

    template <class Print>
    void around(Print&& print)
    {
        const bool was_shown = shown_;
        erase();
        print();
        if (was_shown)
            draw();
    }

    void erase()
    {
        if (shown_)
            std::fputs("\r\033[K", stderr);
        shown_ = false;
    }

private:
    void draw()
    {
        if (!live_ || (planning_.empty() && total_ <= 0))
            return;
        // Each drawing clears the line first: the planning line is the longer.
        if (!planning_.empty()) {
            std::fprintf(stderr, "\r\033[K%s", planning_.c_str());
        } else {
            constexpr int kWidth = 30;
            const int filled = static_cast<int>(static_cast<long long>(kWidth) * done_ / total_);
            std::fprintf(stderr, "\r\033[K[%s%s] %d/%d", std::string(static_cast<std::size_t>(filled), '#').c_str(),
                         std::string(static_cast<std::size_t>(kWidth - filled), ' ').c_str(), done_, total_);
        }
        std::fflush(stderr);
        shown_ = true;
    }

    bool live_;
    bool shown_ = false;
    int done_ = 0;
    int total_ = 0;
    std::string planning_;  // while planning: what the walk has found
};

}  // namespace

int run_batch(JobParams params, const std::atomic<int>& interrupted)
{
    const std::string preview_file = params.preview_file;
    auto queue = std::make_shared<JobQueue>();
    auto cancel = std::make_shared<CancelFlag>(false);
    auto worker = std::make_shared<GridWorker>(std::move(params), queue, cancel);
    worker->start();

    ProgressBar bar;
    std::optional<int> status;  // set by a failure
    for (;;) {
        if (interrupted.load() > 0)
            cancel->store(true);
        std::optional<JobMessage> message = queue->take_for(std::chrono::milliseconds(100));
        if (!message)
            continue;
        if (auto* log = std::get_if<LogMessage>(&*message)) {
            bar.around([&] { write_line(stdout, log->text); });
        } else if (auto* progress = std::get_if<ProgressMessage>(&*message)) {
            bar.show(progress->done, progress->total);
        } else if (auto* planning = std::get_if<PlanningMessage>(&*message)) {
            bar.show_planning(*planning);
        } else if (auto* preview = std::get_if<PreviewMessage>(&*message)) {
            if (!preview_file.empty()) {
                try {
                    save_rgb_png(preview->image, path_from_text(preview_file));
                } catch (const std::exception& error) {
                    bar.erase();
                    write_line(stderr, std::string("Failed: ") + error.what());
                    status = kExitFailed;
                }
            }
        } else if (auto* error = std::get_if<ErrorMessage>(&*message)) {
            bar.erase();
            // A job that stopped on its way failed; one refused at its start
            // had bad options or folders.
            const char* prefix = error->kind == ErrorKind::invalid_options ? "Invalid Options: "
                                 : error->kind == ErrorKind::failed       ? "Failed: "
                                                                          : "Error: ";
            write_line(stderr, prefix + error->text);
            status = error->kind == ErrorKind::failed ? kExitFailed : kExitUsage;
        } else if (auto* done = std::get_if<DoneMessage>(&*message)) {
            bar.erase();
            // Let the worker's thread return before the process exits, so the
            // image library is never shut down under it.
            worker->join();
            if (status)
                return *status;
            if (done->cancelled)
                return 130;
            return done->skipped_photos.empty() ? 0 : 3;
        }
    }
}

}  // namespace quillmere
