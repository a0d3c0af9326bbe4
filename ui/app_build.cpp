// Building the window: theme, menu and the five areas from top to bottom.

#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QColor>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStyleFactory>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/files/paths.h"
#include "engine/plan/layout.h"
#include "engine/worker/rgb_images.h"
#include "ui/app.h"
#include "ui/app_constants.h"
#include "ui/choice_box.h"
#include "ui/elided_label.h"
#include "ui/flag_check_box.h"
#include "ui/folder_drops.h"
#include "ui/link_label.h"
#include "ui/log_panel.h"
#include "ui/log_switch.h"
#include "ui/option_pages.h"
#include "ui/option_presets.h"
#include "ui/preview_view.h"
#include "ui/qt_text.h"
#include "ui/seed_field.h"
#include "ui/text_spin_box.h"
#include "ui/tool_tip.h"

namespace quillmere {

namespace {

// Width of `chars` average characters of the widget's font, plus its frame
// and, for spin boxes and drop-downs, room for the arrows.
int char_width(const QWidget* widget, int chars)
{
    const int text = widget->fontMetrics().averageCharWidth() * (chars + 2);
    const bool has_arrows = qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
    return has_arrows ? text + widget->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8 : text;
}

QPushButton* action_button(const QString& text, const char* background, const char* foreground, const char* active)
{
    auto* button = new QPushButton(text);
    button->setFont(QApplication::font());
    button->setStyleSheet(QString("QPushButton { background: %1; color: %2; border: 2px outset %1; padding: 4px 10px; }"
                                  "QPushButton:hover, QPushButton:pressed { background: %3; border-color: %3; }"
                                  "QPushButton:disabled { background: #E4E4E4; border-color: #E4E4E4; color: #a0a0a0; }")
                              .arg(background, foreground, active));
    return button;
}

// Large enough for any size the desktop shows the icon at; a larger picture
// is decoded at a reduced scale.
constexpr int kIconSize = 256;

// The window's label of an option: its name and a colon.
QString label_text(Option option)
{
    return qt_text(option_row(option).label) + ":";
}

}  // namespace

void App::setup_theme()
{
    // The native look on Windows; elsewhere the toolkit's default stays.
    if (QStyle* native = QStyleFactory::create("windowsvista"))
        QApplication::setStyle(native);
    QApplication::setFont(QFont("Segoe UI", 10), "QPushButton");
    QApplication::setFont(QFont("Segoe UI", 10), "QLabel");
}

void App::set_icon()
{
    // Optional and cosmetic: any failure keeps the default icon, silently.
    const QString path = QCoreApplication::applicationDirPath() + "/icon.ico";
    if (!QFileInfo(path).isFile())
        return;
    if (const QIcon icon(path); !icon.availableSizes().isEmpty()) {
        QApplication::setWindowIcon(icon);
        return;
    }
    // Not an icon the toolkit reads: the engine's decoder knows PNG, JPEG and
    // WebP by their content, whatever the file's name says.
    try {
        const RgbImage decoded = decode_rgb_image(path_from_text(path.toStdString()), kIconSize, kIconSize);
        const QImage image(decoded.pixels.data(), decoded.width, decoded.height, decoded.width * 3,
                           QImage::Format_RGB888);
        QApplication::setWindowIcon(QIcon(QPixmap::fromImage(image)));  // converts, so `decoded` may go
    } catch (const std::exception&) {
        // The toolkit's default icon stays.
    }
}

void App::build_ui()
{
    build_menu();
    folder_drops = new FolderDrops(this, value(Option::input));
    auto* central = new QWidget;
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The options on the left, the preview beside them from the menu to the
    // footer: a tall grid is seen whole at the window's first size. Extra
    // width goes to the preview; the divider can be dragged.
    auto* split = new QSplitter(Qt::Horizontal);
    split->setChildrenCollapsible(false);
    QWidget* settings = build_settings_column();
    split->addWidget(settings);
    split->addWidget(build_preview_panel());
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({settings->minimumSizeHint().width(), 1});
    column->addWidget(split, 1);
    column->addWidget(build_footer());
    setCentralWidget(central);
    folder_drops->watch_window();

    // Last of all, so that building itself runs no estimate.
    for (const OptionRow& row : kOptions) {
        if (row.reach.estimate)
            connect(&value(row.option), &ObservableValue::written, this, &App::update_estimate);
    }
}

QWidget* App::build_settings_column()
{
    auto* settings = new QWidget;
    auto* column = new QVBoxLayout(settings);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(build_project_area());
    column->addWidget(build_options());
    column->addWidget(build_actions());
    column->addWidget(build_status_row());
    // Open, the log takes the height left below the status; closed, the
    // rows above keep to the top.
    auto* log_room = new QVBoxLayout;
    log_room->setContentsMargins(10, 0, 10, 8);
    log_room->addWidget(log_panel);
    column->addLayout(log_room, 1);
    column->addStretch(0);
    return settings;
}

void App::build_menu()
{
    QMenu* help = menuBar()->addMenu("Help");
    help->addAction("Changelog", this, [] { open_url(CHANGELOG_URL); });
    help->addAction("Visit Ostravel", this, [] { open_url(MAIN_SITE_URL); });
    help->addSeparator();
    help->addAction("About", this, &App::show_about);
}

QWidget* App::build_project_area()
{
    auto* frame = new QWidget;
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(10, 8, 10, 0);
    grid->setSpacing(0);
    auto* heading = new QLabel("Project");
    heading->setFont(QFont("Segoe UI", 12, QFont::Bold));
    heading->setContentsMargins(0, 0, 0, 4);
    grid->addWidget(heading, 0, 0, Qt::AlignLeft);
    add_folder_row(grid, 1, Option::input, &App::choose_input_folder);
    add_folder_row(grid, 2, Option::output, &App::choose_output_folder);
    add_folder_row(grid, 3, Option::watermark, &App::choose_watermark_folder);
    grid->setColumnStretch(1, 1);  // the entries take the width the column has
    return frame;
}

void App::add_folder_row(QGridLayout* grid, int row, Option option, void (App::*choose)())
{
    auto* label = new QLabel(label_text(option));
    label->setContentsMargins(6, 3, 6, 3);
    grid->addWidget(label, row, 0, Qt::AlignRight | Qt::AlignVCenter);
    auto* entry = new QLineEdit;
    entry->setMinimumWidth(char_width(entry, 24));
    value(option).bind(entry);
    folder_entries[static_cast<std::size_t>(option)] = entry;
    folder_drops->add_entry(entry, value(option));
    auto* holder = new QWidget;
    auto* padded = new QHBoxLayout(holder);
    padded->setContentsMargins(6, 0, 6, 0);
    padded->addWidget(entry);
    grid->addWidget(holder, row, 1);
    if (const std::string_view tooltip = option_row(option).tooltip; !tooltip.empty())
        new ToolTip(entry, qt_text(tooltip));
    auto* browse = new QPushButton("Browse…");
    browse->setFixedWidth(char_width(browse, 12));
    connect(browse, &QPushButton::clicked, this, choose);
    auto* button_holder = new QWidget;
    auto* button_padded = new QHBoxLayout(button_holder);
    button_padded->setContentsMargins(6, 0, 6, 0);
    button_padded->addWidget(browse);
    grid->addWidget(button_holder, row, 2);
}

QWidget* App::build_options()
{
    auto* outer = new QWidget;
    outer->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);  // the log takes the height left
    auto* outer_layout = new QVBoxLayout(outer);
    outer_layout->setContentsMargins(10, 8, 10, 8);
    // The Options frame is a set of pages. They share the height of the
    // tallest, so the frame keeps its size whichever is open, and everything
    // below it keeps its place.
    option_pages = new QTabWidget;
    outer_layout->addWidget(option_pages);

    // A whole number's box, stepping within the option's range for the window.
    const auto spin_box = [this](Option option) {
        return new TextSpinBox(value(option), option_row(option).window_range());
    };
    // A page's grid of labelled controls: labels right-aligned left of their
    // controls, in pairs of columns, the last column taking the spare width.
    const auto new_page = [&](std::size_t index) {
        auto* page = new QWidget;
        auto* grid = new QGridLayout(page);
        grid->setContentsMargins(6, 4, 6, 4);
        grid->setSpacing(0);
        grid->setColumnStretch(4, 1);
        grid->setRowStretch(8, 1);  // the rows keep to the top of a taller page
        option_pages->addTab(page, qt_text(kOptionPages[index].title));
        return grid;
    };
    // The label left of the control, and the option's hover hint, if it has
    // one. A control may span more columns of the page than its own.
    const auto place = [&](QGridLayout* grid, Option option, int row, int column, QWidget* control, int chars,
                           int columns = 1) {
        auto* label = new QLabel(label_text(option));
        label->setContentsMargins(6, 3, 6, 3);
        grid->addWidget(label, row, column - 1, Qt::AlignRight | Qt::AlignVCenter);
        // Never narrower than the control's own least width, whatever the font.
        control->setFixedWidth(std::max(char_width(control, chars), control->minimumSizeHint().width()));
        grid->addWidget(control, row, column, 1, columns, Qt::AlignLeft | Qt::AlignVCenter);
        if (const std::string_view tooltip = option_row(option).tooltip; !tooltip.empty())
            new ToolTip(control, qt_text(tooltip));
    };

    // Grid: the options every grid is made by, then what the folders allow.
    QGridLayout* grid_page = new_page(0);
    requested_spin = spin_box(Option::requested);
    place(grid_page, Option::requested, 0, 1, requested_spin, 10);
    QStringList per_choices;
    for (const int per : kImagesPerGrid)
        per_choices << QString::number(per);
    per_grid_choice = new ChoiceBox(value(Option::per), per_choices);
    place(grid_page, Option::per, 0, 3, per_grid_choice, 8);
    // Below images per grid, what takes its place: a layout of the user's
    // columns and rows, its check box in the labels' column; then a margin
    // around the cells.
    auto* layout_check = new FlagCheckBox(value(Option::layout), qt_text(option_row(Option::layout).label));
    new ToolTip(layout_check, qt_text(option_row(Option::layout).tooltip));
    layout_check->setContentsMargins(6, 0, 6, 0);
    grid_page->addWidget(layout_check, 1, 0, Qt::AlignRight | Qt::AlignVCenter);
    auto* layout_sides = new QWidget;
    auto* sides = new QHBoxLayout(layout_sides);
    sides->setContentsMargins(0, 0, 0, 0);
    layout_columns = spin_box(Option::layout_columns);
    layout_rows = spin_box(Option::layout_rows);
    for (auto [option, spin] : {std::pair{Option::layout_columns, layout_columns}, std::pair{Option::layout_rows, layout_rows}}) {
        spin->setFixedWidth(char_width(spin, 5));
        new ToolTip(spin, qt_text(option_row(option).tooltip));
    }
    sides->addWidget(layout_columns);
    sides->addWidget(new QLabel("×"));
    sides->addWidget(layout_rows);
    grid_page->addWidget(layout_sides, 1, 1, Qt::AlignLeft | Qt::AlignVCenter);
    auto* margin_spin = spin_box(Option::margin);
    place(grid_page, Option::margin, 1, 3, margin_spin, 8);
    shape_controls = {layout_check, layout_columns, layout_rows, margin_spin};
    canvas_size_choice = new ChoiceBox(value(Option::size), kCanvasSizePresets, ChoiceBox::Typing::taken);
    place(grid_page, Option::size, 2, 1, canvas_size_choice, 12);
    upscale_choice = new ChoiceBox(value(Option::upscale), kUpscalePresets, ChoiceBox::Typing::taken);
    place(grid_page, Option::upscale, 2, 3, upscale_choice, 8);
    gap_spin = spin_box(Option::gap);
    place(grid_page, Option::gap, 3, 1, gap_spin, 8);
    background_entry = new QLineEdit;
    value(Option::bg).bind(background_entry);
    place(grid_page, Option::bg, 3, 3, background_entry, 10);
    auto* prefix = new QLineEdit;
    value(Option::prefix).bind(prefix);
    place(grid_page, Option::prefix, 4, 1, prefix, 24);
    start_number_spin = spin_box(Option::startnum);
    place(grid_page, Option::startnum, 4, 3, start_number_spin, 10);
    // Tab reads the page row by row.
    QWidget* const grid_page_order[] = {requested_spin, per_grid_choice,  layout_check,     layout_columns,
                                        layout_rows,    margin_spin,      canvas_size_choice, upscale_choice,
                                        gap_spin,       background_entry, prefix,           start_number_spin};
    for (std::size_t i = 1; i < std::size(grid_page_order); ++i)
        setTabOrder(grid_page_order[i - 1], grid_page_order[i]);
    estimate_label = new QLabel("Max grids available: –");
    estimate_label->setContentsMargins(6, 4, 6, 0);
    grid_page->addWidget(estimate_label, 5, 0, 1, 4, Qt::AlignLeft);
    // Under the figure, the folders the watermarks give fewer grids, cut to
    // the page's width; the whole line shows on hover.
    short_folders_label = new ElidedLabel;
    short_folders_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    short_folders_label->setContentsMargins(6, 2, 6, 0);
    // Brown by its palette, not a style sheet, which its hover text would take too.
    QPalette warning_palette = short_folders_label->palette();
    warning_palette.setColor(QPalette::WindowText, QColor(0x9A, 0x5B, 0x00));
    short_folders_label->setPalette(warning_palette);
    grid_page->addWidget(short_folders_label, 6, 0, 1, 5);

    // Photos: how each photo is read and fitted into its cell.
    QGridLayout* photos_page = new_page(1);
    fit_choice = new ChoiceBox(value(Option::fit), option_row(Option::fit).choices);
    place(photos_page, Option::fit, 0, 1, fit_choice, 12);
    photos_page->addWidget(build_check_row({{Option::upright, &upright_check},
                                            {Option::srgb, &srgb_check},
                                            {Option::heif, &heif_check}}),
                           1, 0, 1, 5, Qt::AlignLeft | Qt::AlignVCenter);
    photos_page->addWidget(build_check_row({{Option::skip_unreadable, &skip_check}}), 2, 0, 1, 5,
                           Qt::AlignLeft | Qt::AlignVCenter);

    // Output: how the saved files are named, and what is written beside them.
    QGridLayout* output_page = new_page(2);
    digits_spin = spin_box(Option::digits);
    place(output_page, Option::digits, 0, 1, digits_spin, 8);
    // The files' format, and how small they must be.
    auto* format_choice = new ChoiceBox(value(Option::format), option_row(Option::format).choices);
    place(output_page, Option::format, 0, 3, format_choice, 8);
    auto* quality_spin = spin_box(Option::quality);
    place(output_page, Option::quality, 1, 1, quality_spin, 8);
    auto* max_kb_spin = spin_box(Option::max_kb);
    place(output_page, Option::max_kb, 1, 3, max_kb_spin, 10);
    shape_controls.insert(shape_controls.end(), {format_choice, quality_spin, max_kb_spin});
    // The list of grids, and beside it the file it goes to. Like the folders,
    // the file can be chosen while a job runs; the next run takes it.
    QWidget* record_row = build_check_row({{Option::record, &record_check}});
    record_file_entry = new QLineEdit;
    value(Option::record_file).bind(record_file_entry);
    record_file_entry->setPlaceholderText("grids.csv beside the grids");
    record_file_entry->setMinimumWidth(char_width(record_file_entry, 16));
    new ToolTip(record_file_entry, qt_text(option_row(Option::record_file).tooltip));
    record_file_button = new QPushButton("Browse…");
    connect(record_file_button, &QPushButton::clicked, this, &App::choose_record_file);
    auto* record_layout = static_cast<QHBoxLayout*>(record_row->layout());
    record_layout->addWidget(record_file_entry, 1);
    record_layout->setSpacing(6);
    record_layout->insertSpacing(1, 14);
    record_layout->addWidget(record_file_button);
    record_layout->setContentsMargins(6, 0, 6, 0);
    output_page->addWidget(record_row, 2, 0, 1, 5);
    // Checked, a run keeps the grid files that are already there: started
    // again, a run cut short makes only the grids it had not saved.
    existing_check = new FlagCheckBox(value(Option::existing), qt_text(option_row(Option::existing).label),
                                      {qt_text(kExistingChoices[1].value), qt_text(kExistingChoices[0].value)});
    new ToolTip(existing_check, qt_text(option_row(Option::existing).tooltip));
    auto* existing_row = new QWidget;
    auto* existing_layout = new QHBoxLayout(existing_row);
    existing_layout->setContentsMargins(6, 0, 0, 0);
    existing_layout->addWidget(existing_check);
    output_page->addWidget(existing_row, 3, 0, 1, 5, Qt::AlignLeft | Qt::AlignVCenter);
    // The shuffle of the next job, the width of the page: the preview fills
    // it, and a recorded seed typed there repeats a run.
    auto* seed_label = new QLabel(QString(SeedField::kLabel) + ":");
    seed_label->setContentsMargins(6, 3, 6, 3);
    output_page->addWidget(seed_label, 4, 0, Qt::AlignRight | Qt::AlignVCenter);
    seed_field = new SeedField;
    seed_field->setMinimumWidth(char_width(seed_field, 22));
    new ToolTip(seed_field, "The seed the photos are shuffled by: the preview's, which Create Grids then saves.\n"
                            "Type the seed of a list of grids (its first line) to make the same grids again;\n"
                            "empty for a new shuffle.");
    auto* seed_holder = new QWidget;
    auto* seed_padded = new QHBoxLayout(seed_holder);
    seed_padded->setContentsMargins(0, 0, 6, 0);
    seed_padded->addWidget(seed_field);
    output_page->addWidget(seed_holder, 4, 1, 1, 4);

    // Watermark: how each grid's own mark is laid, then a line of text drawn
    // on every grid; two labelled controls a row, as on the other pages, but
    // the text, which has a row of its own so that a shop's line shows whole.
    QGridLayout* mark_page = new_page(3);
    struct MarkControl {
        Option option;
        int row;
        int column;
        int chars;
        int columns = 1;  // the grid columns the control spans
    };
    const MarkControl mark_controls_laid[] = {
        {Option::mark_place, 0, 1, 23},   {Option::mark_on, 0, 3, 12},      {Option::mark_opacity, 1, 1, 6},
        {Option::mark_size, 1, 3, 6},     {Option::mark_margin, 2, 1, 6},   {Option::mark_use, 3, 1, 34, 4},
        {Option::mark_text, 4, 1, 40, 4},
        {Option::text_place, 5, 1, 13},   {Option::text_opacity, 5, 3, 6},  {Option::text_size, 6, 1, 6},
        {Option::text_color, 6, 3, 12},   {Option::text_font, 7, 1, 13},
    };
    for (const MarkControl& laid : mark_controls_laid) {
        const OptionRow& row = option_row(laid.option);
        QWidget* control = nullptr;
        if (row.kind == OptionKind::choice) {
            control = new ChoiceBox(value(laid.option), row.choices);
        } else if (row.kind == OptionKind::whole_number) {
            control = spin_box(laid.option);
        } else {
            auto* entry = new QLineEdit;
            value(laid.option).bind(entry);
            control = entry;
        }
        place(mark_page, laid.option, laid.row, laid.column, control, laid.chars, laid.columns);
        mark_controls.push_back(control);
    }
    FlagCheckBox* outline_check = nullptr;
    mark_page->addWidget(build_check_row({{Option::text_outline, &outline_check}}), 7, 2, 1, 3,
                         Qt::AlignLeft | Qt::AlignVCenter);
    mark_controls.push_back(outline_check);

    // Ctrl+Tab and Ctrl+PgDown turn to the next page, wherever the focus is
    // in the window, and Ctrl+Shift+Tab and Ctrl+PgUp back; round at the ends.
    const auto turn_on = [this](std::initializer_list<QKeySequence> keys, int step) {
        auto* shortcut = new QShortcut(this);
        shortcut->setKeys(keys);
        connect(shortcut, &QShortcut::activated, this, [this, step] {
            const int count = option_pages->count();
            option_pages->setCurrentIndex((option_pages->currentIndex() + step + count) % count);
        });
    };
    turn_on({Qt::CTRL | Qt::Key_Tab, Qt::CTRL | Qt::Key_PageDown}, 1);
    turn_on({Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, Qt::CTRL | Qt::SHIFT | Qt::Key_Tab, Qt::CTRL | Qt::Key_PageUp}, -1);

    connect(&value(Option::layout), &ObservableValue::written, this, &App::enable_layout_controls);
    enable_layout_controls();

    connect(requested_spin, &TextSpinBox::stepped, this, &App::update_estimate);
    connect(per_grid_choice, &ChoiceBox::chosen, this, &App::update_estimate);
    connect(upscale_choice, &ChoiceBox::chosen, this, &App::set_upscale_from_choice);
    return outer;
}

QWidget* App::build_check_row(std::initializer_list<std::pair<Option, FlagCheckBox**>> checks)
{
    auto* row_widget = new QWidget;
    auto* row = new QHBoxLayout(row_widget);
    row->setContentsMargins(6, 0, 0, 0);
    row->setSpacing(20);
    for (const auto& [option, check] : checks) {
        *check = new FlagCheckBox(value(option), qt_text(option_row(option).label));
        new ToolTip(*check, qt_text(option_row(option).tooltip));
        row->addWidget(*check);
    }
    return row_widget;
}

QWidget* App::build_actions()
{
    auto* frame = new QWidget;
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(0);
    preview_button = action_button("&Preview One Grid", "#DDDDDD", "#000000", "#CFCFCF");
    run_button = action_button("&Create Grids", "#2D7DF6", "#FFFFFF", "#1F66D1");
    cancel_button = action_button("C&ancel", "#E74C3C", "#FFFFFF", "#C0392B");
    cancel_button->setEnabled(false);
    open_output_button = action_button("&Open Output Folder", "#DDDDDD", "#000000", "#CFCFCF");
    open_output_button->setEnabled(false);
    row->addWidget(preview_button);
    row->addSpacing(10);
    row->addWidget(run_button);
    row->addSpacing(10);
    row->addWidget(cancel_button);
    row->addSpacing(10);
    row->addWidget(open_output_button);
    row->addStretch(1);
    connect(preview_button, &QPushButton::clicked, this, &App::start_preview);
    connect(run_button, &QPushButton::clicked, this, &App::start_run);
    connect(cancel_button, &QPushButton::clicked, this, &App::cancel_job);
    connect(open_output_button, &QPushButton::clicked, this, &App::open_output_folder);

    // A shortcut presses its button, so it does nothing while the button is disabled.
    const auto press_on = [this](std::initializer_list<QKeySequence> keys, QPushButton* button) {
        auto* shortcut = new QShortcut(this);
        shortcut->setKeys(keys);
        connect(shortcut, &QShortcut::activated, button, &QPushButton::click);
    };
    press_on({Qt::CTRL | Qt::Key_Return, Qt::CTRL | Qt::Key_Enter}, run_button);
    press_on({Qt::CTRL | Qt::Key_P}, preview_button);
    press_on({Qt::Key_Escape}, cancel_button);
    return frame;
}

QWidget* App::build_status_row()
{
    auto* frame = new QWidget;
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(0);
    progress_bar = new QProgressBar;
    progress_bar->setRange(0, 100);
    progress_bar->setValue(0);
    progress_bar->setTextVisible(false);
    row->addWidget(progress_bar, 1);
    status_label = new ElidedLabel("Idle");
    status_label->setContentsMargins(8, 0, 8, 0);
    row->addWidget(status_label, 2);
    log_panel = new LogPanel;
    log_switch = new LogSwitch(log_panel);
    row->addWidget(log_switch);
    return frame;
}

QWidget* App::build_preview_panel()
{
    auto* outer = new QWidget;
    auto* outer_layout = new QVBoxLayout(outer);
    outer_layout->setContentsMargins(4, 4, 10, 4);
    preview_panel = new QGroupBox("Preview");
    outer_layout->addWidget(preview_panel);
    auto* panel_layout = new QVBoxLayout(preview_panel);
    panel_layout->setContentsMargins(8, 8, 8, 8);
    const auto tool_button = [](const QString& text, const QString& tip) {
        auto* button = new QToolButton;
        button->setText(text);
        new ToolTip(button, tip);
        return button;
    };
    // Paging through the batch, then how the picture is fitted: whole inside
    // the panel, or to its width, scrolling down a tall grid.
    auto* tools = new QHBoxLayout;
    tools->setSpacing(0);
    previous_button = tool_button("◀", "Show the grid before this one (Left; Home for the first).");
    next_button = tool_button("▶", "Show the grid after this one (Right; End for the last).");
    shuffle_button = tool_button("Shuffle", "Shuffle the photos anew and show the first grid.\n"
                                            "Create Grids saves the grids of the shuffle previewed last.");
    // Ctrl+G puts the focus in the go-to entry; Enter there shows the grid.
    go_to_entry = new QLineEdit;
    go_to_entry->setPlaceholderText("Go to");
    go_to_entry->setFixedWidth(char_width(go_to_entry, 5));
    new ToolTip(go_to_entry, "Go to grid K: type its number and press Enter (Ctrl+G).");
    save_preview_button = tool_button("Save preview as PNG…",
                                      "Save the grid shown, full size, as a PNG file (Ctrl+S).");
    tools->addWidget(previous_button);
    tools->addWidget(next_button);
    tools->addSpacing(6);
    tools->addWidget(shuffle_button);
    tools->addStretch(1);
    // A second row, so that the smallest window keeps the whole toolbar.
    auto* more_tools = new QHBoxLayout;
    more_tools->setSpacing(6);
    more_tools->addWidget(go_to_entry);
    more_tools->addWidget(save_preview_button);
    more_tools->addStretch(1);
    preview_view = new PreviewView;
    preview_view->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    auto* fittings = new QButtonGroup(preview_panel);
    for (const auto& [text, whole] : {std::pair{"Fit width", false}, std::pair{"Whole grid", true}}) {
        auto* button = new QToolButton;
        button->setText(text);
        button->setCheckable(true);
        button->setChecked(whole == preview_view->whole());
        fittings->addButton(button, whole ? 1 : 0);
        tools->addWidget(button);
    }
    panel_layout->addLayout(tools);
    panel_layout->addLayout(more_tools);
    // Which grid of the batch the picture is, and the file it is saved as.
    preview_line = new ElidedLabel;
    preview_line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    preview_line->setContentsMargins(0, 4, 0, 4);
    panel_layout->addWidget(preview_line);
    connect(preview_view, &PreviewView::double_clicked, this, &App::show_full_size_preview);
    connect(go_to_entry, &QLineEdit::returnPressed, this, &App::go_to_grid);
    connect(save_preview_button, &QToolButton::clicked, this, &App::save_preview);
    auto* go_to_key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_G), this);
    connect(go_to_key, &QShortcut::activated, go_to_entry, [this] {
        go_to_entry->setFocus(Qt::ShortcutFocusReason);
        go_to_entry->selectAll();
    });
    auto* save_key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    connect(save_key, &QShortcut::activated, save_preview_button, &QToolButton::click);
    connect(fittings, &QButtonGroup::idClicked, preview_view, [this](int id) { preview_view->set_whole(id == 1); });
    panel_layout->addWidget(preview_view, 1);  // the picture takes the height
    return outer;
}

QWidget* App::build_footer()
{
    auto* frame = new QWidget;
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(10, 0, 10, 6);
    row->setSpacing(0);
    row->addWidget(new QLabel(QString("Tip: set %1 to 2 for pair grids (e.g., 84 inputs → 42 outputs).")
                                  .arg(qt_text(option_row(Option::per).label))));
    const auto gap = [] {
        auto* label = new QLabel(" ");
        label->setContentsMargins(12, 0, 12, 0);
        return label;
    };
    row->addWidget(gap());
    auto* copyright = new LinkLabel(COPYRIGHT_TEXT);
    connect(copyright, &LinkLabel::clicked, this, [] { open_url(MAIN_SITE_URL); });
    row->addWidget(copyright);
    row->addWidget(gap());
    auto* changelog = new LinkLabel("View Changelog");
    connect(changelog, &LinkLabel::clicked, this, [] { open_url(CHANGELOG_URL); });
    row->addWidget(changelog);
    row->addStretch(1);
    return frame;
}

}  // namespace quillmere
