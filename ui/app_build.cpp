// Building the window: theme, menu and the six areas from top to bottom.

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStyleFactory>
#include <QVBoxLayout>

#include "ui/app.h"
#include "ui/app_constants.h"
#include "ui/choice_box.h"
#include "ui/link_label.h"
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
                                  "QPushButton:disabled { color: #a0a0a0; }")
                              .arg(background, foreground, active));
    return button;
}

}  // namespace

void App::_setup_theme()
{
    // The native look on Windows; elsewhere the toolkit's default stays.
    if (QStyle* native = QStyleFactory::create("windowsvista"))
        QApplication::setStyle(native);
    QApplication::setFont(QFont("Segoe UI", 10), "QPushButton");
    QApplication::setFont(QFont("Segoe UI", 10), "QLabel");
}

void App::_set_icon()
{
    // Optional and cosmetic: any failure keeps the default icon, silently.
    const QString path = QCoreApplication::applicationDirPath() + "/icon.ico";
    if (!QFileInfo(path).isFile())
        return;
    const QIcon icon(path);
    if (!icon.availableSizes().isEmpty())
        QApplication::setWindowIcon(icon);
}

void App::_build_ui()
{
    _build_menu();
    auto* central = new QWidget;
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_build_project_area());
    column->addWidget(_build_options());
    column->addWidget(_build_actions());
    column->addWidget(_build_status_row());
    column->addWidget(_build_split_pane(), 1);  // only the split pane takes extra height
    column->addWidget(_build_footer());
    setCentralWidget(central);

    // Last of all, so that building itself runs no estimate.
    connect(&input_var, &ObservableValue::written, this, &App::_update_max);
    connect(&watermark_var, &ObservableValue::written, this, &App::_update_max);
    connect(&pergrid_var, &ObservableValue::written, this, &App::_update_max);
}

void App::_build_menu()
{
    QMenu* help = menuBar()->addMenu("Help");
    help->addAction("Changelog", this, [] { open_url(CHANGELOG_URL); });
    help->addAction("Visit Ostravel", this, [] { open_url(MAIN_SITE_URL); });
    help->addSeparator();
    help->addAction("About", this, &App::_show_about);
}

QWidget* App::_build_project_area()
{
    auto* frame = new QWidget;
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(10, 10, 10, 0);
    grid->setSpacing(0);
    auto* heading = new QLabel("Project");
    heading->setFont(QFont("Segoe UI", 12, QFont::Bold));
    heading->setContentsMargins(0, 0, 0, 8);
    grid->addWidget(heading, 0, 0, Qt::AlignLeft);
    _row(grid, 1, "Input Folder:", input_var, &App::_select_input);
    _row(grid, 2, "Output Folder:", output_var, &App::_select_output);
    _row(grid, 3, "Watermark Folder (optional):", watermark_var, &App::_select_watermark);
    grid->setColumnStretch(3, 1);  // the three columns keep their width
    return frame;
}

std::pair<QLineEdit*, QPushButton*> App::_row(QGridLayout* parent, int r, const QString& text, ObservableValue& var,
                                               void (App::*cmd)())
{
    auto* label = new QLabel(text);
    label->setContentsMargins(6, 6, 6, 6);
    parent->addWidget(label, r, 0, Qt::AlignRight);
    auto* entry = new QLineEdit;
    entry->setFixedWidth(char_width(entry, 60));
    var.bind(entry);
    auto* holder = new QWidget;
    auto* padded = new QHBoxLayout(holder);
    padded->setContentsMargins(6, 0, 6, 0);
    padded->addWidget(entry);
    parent->addWidget(holder, r, 1);
    auto* browse = new QPushButton("Browse…");
    browse->setFixedWidth(char_width(browse, 12));
    connect(browse, &QPushButton::clicked, this, cmd);
    auto* button_holder = new QWidget;
    auto* button_padded = new QHBoxLayout(button_holder);
    button_padded->setContentsMargins(6, 0, 6, 0);
    button_padded->addWidget(browse);
    parent->addWidget(button_holder, r, 2);
    return {entry, browse};
}

QWidget* App::_build_options()
{
    auto* outer = new QWidget;
    auto* outer_layout = new QVBoxLayout(outer);
    outer_layout->setContentsMargins(10, 10, 10, 10);
    auto* frame = new QGroupBox("Options");
    outer_layout->addWidget(frame);
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setSpacing(0);

    const auto place = [&](int row, int column, const QString& text, QWidget* control, int chars) {
        auto* label = new QLabel(text);
        label->setContentsMargins(6, 6, 6, 6);
        grid->addWidget(label, row, column - 1, Qt::AlignRight | Qt::AlignVCenter);
        control->setFixedWidth(char_width(control, chars));
        grid->addWidget(control, row, column, Qt::AlignLeft | Qt::AlignVCenter);
    };

    sp1 = new TextSpinBox(requested_var, 1, 10000);
    place(0, 1, "How many grids to try:", sp1, 10);
    new ToolTip(sp1, "Upper bound; app will cap to what’s possible without reusing images/watermarks.");
    cb_per = new ChoiceBox(pergrid_var, {"2", "4", "6", "8"});
    place(0, 3, "Images per grid:", cb_per, 8);
    new ToolTip(cb_per, "Choose the layout size (2=1×2, 4=2×2, 6=3×2, 8=4×2).");
    cb_size = new ChoiceBox(size_var, {"600x1200", "800x1200", "1000x1500", "1080x1920"});
    place(1, 1, "Canvas size:", cb_size, 12);
    QStringList factors;
    for (int factor = 1; factor <= 10; ++factor)
        factors << QString::number(factor) + ".0";
    cb_up = new ChoiceBox(upscale_var, factors);
    place(1, 3, "Upscale factor:", cb_up, 8);
    sp_gap = new TextSpinBox(gap_var, 0, 40);
    place(2, 1, "Cell gap (px):", sp_gap, 8);
    new ToolTip(sp_gap, "Space between cells in the grid.");
    ent_bg = new QLineEdit;
    bg_var.bind(ent_bg);
    place(2, 3, "Background color:", ent_bg, 10);
    new ToolTip(ent_bg, "Any color like #000000, #ffffff, or 'white'.");
    auto* prefix = new QLineEdit;
    prefix_var.bind(prefix);
    place(3, 1, "Output filename prefix:", prefix, 24);
    sp_start = new TextSpinBox(startnum_var, 1, 1000000);
    place(3, 3, "Start number:", sp_start, 10);
    new ToolTip(sp_start, "The first number in the filename (e.g., 1 → 1-slug.jpg).");

    max_label = new QLabel("Max grids available: –");
    max_label->setContentsMargins(6, 6, 6, 0);
    grid->addWidget(max_label, 4, 0, 1, 4, Qt::AlignLeft);
    grid->setColumnStretch(4, 1);

    connect(sp1, &TextSpinBox::stepped, this, &App::_update_max);
    connect(cb_per, &ChoiceBox::chosen, this, &App::_update_max);
    connect(cb_up, &ChoiceBox::chosen, this, &App::_set_upscale_from_combo);
    return outer;
}

QWidget* App::_build_actions()
{
    auto* frame = new QWidget;
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(0);
    btn_preview = action_button("Preview One Grid", "#DDDDDD", "#000000", "#CFCFCF");
    btn_run = action_button("Create Grids", "#2D7DF6", "#FFFFFF", "#1F66D1");
    btn_cancel = action_button("Cancel", "#E74C3C", "#FFFFFF", "#C0392B");
    btn_cancel->setEnabled(false);
    row->addWidget(btn_preview);
    row->addSpacing(10);
    row->addWidget(btn_run);
    row->addSpacing(10);
    row->addWidget(btn_cancel);
    row->addStretch(1);
    connect(btn_preview, &QPushButton::clicked, this, &App::_preview);
    connect(btn_run, &QPushButton::clicked, this, &App::_run);
    connect(btn_cancel, &QPushButton::clicked, this, &App::_cancel);
    return frame;
}

QWidget* App::_build_status_row()
{
    auto* frame = new QWidget;
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(0);
    pb = new QProgressBar;
    pb->setRange(0, 100);
    pb->setValue(0);
    pb->setTextVisible(false);
    row->addWidget(pb, 1);
    lbl_status = new QLabel("Idle");
    lbl_status->setContentsMargins(8, 0, 8, 0);
    row->addWidget(lbl_status);
    return frame;
}

QWidget* App::_build_split_pane()
{
    auto* outer = new QWidget;
    auto* outer_layout = new QVBoxLayout(outer);
    outer_layout->setContentsMargins(10, 10, 10, 10);
    auto* split = new QSplitter(Qt::Horizontal);
    outer_layout->addWidget(split);

    log = new QPlainTextEdit;
    log->setReadOnly(true);
    log->setFont(QFont("Consolas", 10));
    log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    log->setMinimumHeight(log->fontMetrics().lineSpacing() * 14);
    split->addWidget(log);

    preview_panel = new QGroupBox("Preview");
    auto* panel_layout = new QVBoxLayout(preview_panel);
    panel_layout->setContentsMargins(8, 8, 8, 8);
    preview_imglabel = new QLabel;
    preview_imglabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    preview_imglabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    panel_layout->addWidget(preview_imglabel);
    split->addWidget(preview_panel);

    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    split->setSizes({3000, 2000});
    return outer;
}

QWidget* App::_build_footer()
{
    auto* frame = new QWidget;
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(10, 0, 10, 10);
    row->setSpacing(0);
    row->addWidget(new QLabel("Tip: set Images Per Grid to 2 for pair grids (e.g., 84 inputs → 42 outputs)."));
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
