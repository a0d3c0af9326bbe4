// The preview: making it, paging through the batch and following the options.

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "engine/files/shuffle.h"
#include "engine/options/number_reading.h"
#include "engine/options/option_texts.h"
#include "ui/app.h"
#include "ui/elided_label.h"
#include "ui/log_switch.h"
#include "ui/preview_pager.h"
#include "ui/preview_saver.h"
#include "ui/preview_view.h"
#include "ui/seed_field.h"

namespace quillmere {

namespace {

// The picture's pixels as the engine holds them, row after row without padding.
RgbImage rgb_pixels(const QImage& image)
{
    // Three bytes per pixel are what row_bytes and the copy below rely on, whatever format the
    // picture came in.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    RgbImage pixels{rgb.width(), rgb.height(), {}};
    const auto row_bytes = static_cast<std::size_t>(rgb.width()) * 3;
    pixels.pixels.resize(row_bytes * static_cast<std::size_t>(rgb.height()));
    // Qt pads a scan line to a multiple of four bytes, so the rows are copied one by one: a row of
    // 5 pixels has 15 bytes of colour in a 16-byte line, and one copy of the whole block would
    // shift the rows after the first.
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(pixels.pixels.data() + row_bytes * static_cast<std::size_t>(y), rgb.constScanLine(y), row_bytes);
    return pixels;
}

}  // namespace

// Builds the pager and the saver and wires them to the window. update_paging() asks both of them
// for their state, so it can run only once both exist; the call at the end gives the buttons their
// first state.
void App::start_preview_pager()
{
    preview_pager = new PreviewPager([this] { return preview_params(); }, this);
    connect(preview_pager, &PreviewPager::page_ready, this, &App::show_page);
    connect(preview_pager, &PreviewPager::line_changed, this, [this](const QString& text) {
        preview_line->setText(text);
        update_paging();
    });
    connect(preview_pager, &PreviewPager::noted, this, [this](const QString& text) { log_write(text + "\n"); });
    connect(preview_pager, &PreviewPager::failed, this, &App::show_preview_failure);
    preview_saver = new PreviewSaver(this);
    connect(preview_saver, &PreviewSaver::saved, this, [this](const QString& file) {
        status("Preview saved as " + QDir::toNativeSeparators(file));
        update_paging();
    });
    connect(preview_saver, &PreviewSaver::failed, this, [this](const QString& why) {
        status("Failed: " + why);
        update_paging();
        // The box is modal and holds this slot until it is closed, so the status and the buttons
        // are brought up to date before it opens.
        dialogs->show_error(this, "Error", why);
    });
    // The picture stays in view and is marked as out of date, whereas show_preview_failure() takes
    // it away.
    connect(preview_pager, &PreviewPager::options_unreadable, this, [this](const QString& text) {
        preview_line->setText(text);
        status("Preview out of date");
    });
    // Every option, also one the picture does not show: a value that does not
    // read stops the preview, and the preview follows once it reads again.
    for (const OptionRow& row : kOptions) {
        // Each connection carries its own copy of the row's kind of change, and ends with the
        // pager, which is its context object.
        connect(&value(row.option), &ObservableValue::written, preview_pager,
                [this, change = row.reach.preview] { preview_pager->options_changed(change); });
    }
    connect(previous_button, &QToolButton::clicked, preview_pager, [this] { preview_pager->step(-1); });
    connect(next_button, &QToolButton::clicked, preview_pager, [this] { preview_pager->step(1); });
    connect(shuffle_button, &QToolButton::clicked, this, &App::shuffle_preview);
    // A seed typed is another shuffle: the preview starts again at grid 1.
    connect(seed_field, &SeedField::textEdited, preview_pager,
            [this] { preview_pager->options_changed(PreviewChange::plan); });
    connect(preview_view, &PreviewView::paging_key, preview_pager, [this](int key) {
        switch (key) {
        case Qt::Key_Left:
            preview_pager->step(-1);
            break;
        case Qt::Key_Right:
            preview_pager->step(1);
            break;
        case Qt::Key_Home:
            preview_pager->show_grid(1);
            break;
        case Qt::Key_End:
            preview_pager->show_last();
            break;
        default:
            break;
        }
    });
    update_paging();
}

// A typed seed is kept, so pressing again repeats that shuffle; otherwise a new seed is drawn,
// even when the field still shows one drawn earlier.
void App::start_preview()
{
    open_preview(!seed_field->typed());
}

void App::shuffle_preview()
{
    // Emptied first because open_preview() reads the field through checked_params() before it
    // draws. If another option is then refused, the field stays empty.
    seed_field->show_seed(std::nullopt);  // whatever it held, even text that is no seed
    open_preview(true);
}

// Refused options are reported in a box by checked_params(), and the preview already on show is
// left as it was.
void App::open_preview(bool new_shuffle)
{
    std::optional<JobParams> params = checked_params(JobMode::preview);
    if (!params)
        return;
    // The shuffle shown is kept in the field for the run that may follow.
    if (new_shuffle || !params->seed) {
        // Drawn only after the options have passed, and given to both the job and the field, so
        // that the picture and a later run share one shuffle.
        params->seed = draw_seed();
        seed_field->show_seed(params->seed);
    }
    status("Generating preview…");
    preview_pager->open(std::move(*params));
}

// Reads the options for the pager, which gets this as its callback. Unlike checked_params() it
// reports a problem by throwing, so no box opens here while someone is still editing an option.
JobParams App::preview_params()
{
    JobParams params = read_params(JobMode::preview);
    if (const std::string problem = check_job_folders(params); !problem.empty())
        throw std::runtime_error(problem);
    // Emptied while a preview is shown: a new seed is drawn by a press on
    // a button, never under the cursor of someone typing one.
    if (!params.seed)
        throw std::runtime_error(std::string(SeedField::kLabel) +
                                 " is empty: type one, or press Shuffle for a new shuffle.");
    return params;
}

void App::show_page(const PreviewPage& page)
{
    preview_line->setText(page.line);
    update_paging();
    // Refuses a picture that would be less than one pixel high when scaled to the width of the
    // view. At 30000 x 20 in a view 800 wide, 20 * 800 = 16000 is below 30000, so the height would
    // be about half a pixel. The product is taken in long long because it could overflow an int.
    if (static_cast<long long>(page.full.height()) * preview_view->width() < page.full.width()) {
        log_write("⚠ The preview is too wide to show.\n");
        return;
    }
    // The full-size picture is kept for save_preview(), while the view gets the page's version for
    // showing.
    preview_full_size = page.full;
    preview_view->show_grid(page.shown);
    // Needed a second time: the save button depends on preview_full_size, which has only now been
    // set.
    update_paging();
    status("Preview ready");
}

void App::show_preview_failure(const QString& text)
{
    // A picture left beside the failure would pass for what it asked for.
    preview_view->clear();
    // A null image also turns saving off, both in update_paging() and in save_preview() itself.
    preview_full_size = QImage();
    preview_line->setText(text);
    log_write(text + "\n");
    log_switch->open();
    status("Error");
    update_paging();
}

// start_run() calls this once the run's options are accepted. The buttons are updated last, since
// their state follows from the closed pager and the emptied picture.
void App::clear_preview()
{
    preview_pager->close();
    preview_view->clear();
    preview_line->clear();
    preview_full_size = QImage();
    update_paging();
}

void App::go_to_grid()
{
    // With a total of 12, the entries 1 to 12 are accepted, while 0, 13 and text that is no whole
    // number get the message below. With a total of 0 no number passes.
    const int total = preview_pager->total();
    const std::optional<int> grid = read_whole_number(go_to_entry->text().toStdString());
    go_to_entry->selectAll();  // to be typed over
    if (!grid || *grid < 1 || *grid > total) {
        preview_line->setText(QString("No grid \"%1\" here: grids 1 to %2.")
                                  .arg(go_to_entry->text().trimmed())
                                  .arg(total));
        return;
    }
    preview_pager->show_grid(*grid);
}

void App::save_preview()
{
    if (preview_full_size.isNull() || preview_saver->is_saving())
        return;
    const JobParams& params = preview_pager->params();
    const QString folder = QString::fromStdString(params.output_path);
    // Grid 7 is offered as "grid-7.png", inside the output folder when one is set and as a bare
    // name otherwise.
    const QString name = QString("grid-%1.png").arg(preview_pager->wanted_grid());
    const QString file =
        dialogs->choose_file_to_save(this, "Save Preview as PNG", folder.isEmpty() ? name : folder + "/" + name, "png");
    if (file.isEmpty())
        return;
    status("Saving the preview…");
    // rgb_pixels() makes a copy of its own, so the saver does not depend on the picture on show,
    // which may be replaced meanwhile.
    preview_saver->save(rgb_pixels(preview_full_size), params, params.seed.value_or(0), file);
    update_paging();
}

// Works out the buttons afresh from the pager, the saver and the kept picture, so it must be
// called after a change to any of these. On grid 5 of 5, previous is enabled and next is not.
// Saving needs a picture but not an open pager.
void App::update_paging()
{
    const bool open = preview_pager->is_open();
    previous_button->setEnabled(open && preview_pager->wanted_grid() > 1);
    next_button->setEnabled(open && preview_pager->wanted_grid() < preview_pager->total());
    shuffle_button->setEnabled(open);
    go_to_entry->setEnabled(open && preview_pager->total() > 0);
    save_preview_button->setEnabled(!preview_full_size.isNull() && !preview_saver->is_saving());
}

}  // namespace quillmere
