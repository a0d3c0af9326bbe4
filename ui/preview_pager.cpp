/*
 * Asks a maker for grids and decides which of its outcomes reach the window. Each request carries
 * the current plan id, and receive() drops outcomes with another id, so raising the id disowns
 * work still under way. Option changes collect in pending_ until the settle timer runs replan(),
 * which reads the options once and either keeps the grid shown or requests a new one. Paging looks
 * among the kept grids first and turns to the maker only for one that is not there.
 */
#include "ui/preview_pager.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "engine/text/human_int.h"

namespace quillmere {

namespace {

// The grid as a picture that takes over its pixels instead of copying them.
QImage owning_image(RgbImage image)
{
    // The vector moves to the heap because QImage does not own a buffer passed to it; the cleanup
    // function deletes it when the last image sharing it goes. The row length is passed since
    // QImage otherwise expects rows padded to 4 bytes: a width of 5 gives 15 bytes here, not 16.
    auto* pixels = new std::vector<std::uint8_t>(std::move(image.pixels));
    return QImage(
        pixels->data(), image.width, image.height, image.width * 3, QImage::Format_RGB888,
        [](void* owned) { delete static_cast<std::vector<std::uint8_t>*>(owned); }, pixels);
}

QString human(int count) { return QString::fromStdString(human_int(count)); }

}  // namespace

PreviewPager::PreviewPager(std::function<JobParams()> read_params, QObject* parent)
    : QObject(parent), read_params_(std::move(read_params)), maker_([this] {
          // The queued call makes take_outcomes() run on this object's thread, whichever thread
          // the maker calls from.
          QMetaObject::invokeMethod(this, &PreviewPager::take_outcomes, Qt::QueuedConnection);
      })
{
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, &PreviewPager::replan);
}

void PreviewPager::open(JobParams params)
{
    settle_.stop();
    open_ = true;
    params_ = std::move(params);
    ++plan_id_;
    kept_.clear();
    total_ = 0;
    shown_grid_ = 0;
    shown_line_.clear();
    request(1);
}

void PreviewPager::close()
{
    settle_.stop();
    open_ = false;
    ++plan_id_;
    kept_.clear();
    total_ = 0;
    shown_grid_ = 0;
    shown_line_.clear();
    maker_.stop();
}

void PreviewPager::show_grid(int grid)
{
    if (!open_)
        return;
    // Until the count is known total_ is 0 and any grid becomes 1; in a plan of 12, grid 15
    // becomes 12.
    grid = std::clamp(grid, 1, std::max(total_, 1));
    if (const PreviewPage* page = kept(grid)) {
        wanted_ = grid;
        shown_grid_ = grid;
        shown_line_ = page->line;
        Q_EMIT page_ready(*page);
        return;
    }
    request(grid);
}

void PreviewPager::options_changed(PreviewChange change)
{
    if (!open_)
        return;
    // Changes within one wait merge into the greatest, so a lesser one that follows cannot hide
    // it. Each start() begins the wait anew.
    pending_ = std::max(pending_, change);
    settle_.start();
    if (change != PreviewChange::nothing)
        waiting_line();
}

void PreviewPager::replan()
{
    const PreviewChange change = std::exchange(pending_, PreviewChange::nothing);
    const int grid = change == PreviewChange::plan ? 1 : wanted_;
    JobParams params;
    try {
        params = read_params_();
    } catch (const std::exception& error) {
        // Options half typed: the grid shown stays until they read again,
        // and a grid still being made for the options before is not shown.
        unreadable_ = true;
        ++plan_id_;
        Q_EMIT options_unreadable(QString::fromStdString(error.what()));
        return;
    }
    const bool was_unreadable = std::exchange(unreadable_, false);
    // After unreadable options this shortcut is barred even if nothing relevant changed: the
    // failed read raised the plan id, so a grid then in progress will be dropped and must be
    // requested again.
    if (change == PreviewChange::nothing && !was_unreadable) {
        params_ = std::move(params);  // nothing shown depends on what changed
        return;
    }
    // Written again as they were: the grid shown is still the one.
    if (params == params_ && grid == wanted_ && shown_grid_ == wanted_) {
        // The page is sent again, without a new grid, because options_changed() may have put up
        // the waiting line.
        if (const PreviewPage* page = kept(grid)) {
            Q_EMIT page_ready(*page);
            return;
        }
    }
    params_ = std::move(params);
    ++plan_id_;
    kept_.clear();
    if (grid != wanted_)
        total_ = 0;  // another plan: its count is not known yet
    request(grid);
}

void PreviewPager::request(int grid)
{
    wanted_ = grid;
    maker_.request({params_, plan_id_, grid, kMostShownWidth});
    waiting_line();
}

void PreviewPager::waiting_line()
{
    // Paging to another grid names the one awaited, while re-making the grid shown only adds to
    // its line.
    if (total_ > 0 && wanted_ != shown_grid_)
        Q_EMIT line_changed(QString("Grid %1 of %2 — Updating…").arg(human(wanted_), human(total_)));
    else
        Q_EMIT line_changed(shown_line_.isEmpty() ? QString("Updating…") : shown_line_ + "  Updating…");
}

void PreviewPager::take_outcomes()
{
    // One call empties the queue, so a later queued call may find nothing left, which is harmless.
    while (std::optional<PreviewOutcome> outcome = maker_.take_outcome())
        receive(std::move(*outcome));
}

void PreviewPager::receive(PreviewOutcome outcome)
{
    if (!open_ || outcome.plan_id != plan_id_)
        return;
    for (const std::string& note : outcome.notes)
        Q_EMIT noted(QString::fromStdString(note));
    total_ = outcome.total;
    if (!outcome.error.empty()) {
        // A failure matters only for the grid still wanted. Setting shown_grid_ to 0 also keeps
        // replan() from its shortcut, so the same options are tried again.
        if (outcome.grid == wanted_) {
            shown_line_.clear();
            shown_grid_ = 0;
            Q_EMIT failed(QString::fromStdString(outcome.error));
        }
        return;
    }
    PreviewPage page;
    page.grid = outcome.grid;
    page.total = outcome.total;
    page.line = QString("Grid %1 of %2 — %3")
                    .arg(human(outcome.grid), human(outcome.total), QString::fromStdString(outcome.name));
    // The panel fits its picture anew at every change of size, from a copy
    // no wider than a screen shows, made beside the grid.
    if (!outcome.shown.pixels.empty())
        page.shown = owning_image(std::move(outcome.shown));
    page.full = owning_image(std::move(outcome.image));
    // Without a narrower copy both images share the same pixels.
    if (page.shown.isNull())
        page.shown = page.full;
    // A grid made again replaces its earlier page, so kept_ holds each number once.
    std::erase_if(kept_, [&](const PreviewPage& old) { return old.grid == page.grid; });
    kept_.push_front(page);
    // Pages leave by when they were made, not when last viewed: after grids 1 to 5 are made in
    // turn, grid 1 goes even if it was just looked at.
    if (kept_.size() > kKeptGrids)
        kept_.pop_back();
    // A grid the user has paged away from is kept for later but not shown.
    if (page.grid == wanted_) {
        shown_grid_ = page.grid;
        shown_line_ = page.line;
        Q_EMIT page_ready(page);
    }
}

const PreviewPage* PreviewPager::kept(int grid) const
{
    const auto found = std::find_if(kept_.begin(), kept_.end(), [&](const PreviewPage& page) { return page.grid == grid; });
    // The pointer goes into kept_, so use it before the deque changes.
    return found == kept_.end() ? nullptr : &*found;
}

}  // namespace quillmere
