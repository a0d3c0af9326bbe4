/*
 * Sends synthetic drags to widgets of the main window and checks which folder option, if any,
 * takes the dropped path. Each Drop row names a place, a payload and the offered actions; the
 * parameterized test turns them into a widget and mime data, sends enter, move and drop through
 * drag_and_drop, then compares the events and the three folder options with the row. The options
 * are set to a known text first, so a refused drag shows as no change. A last test drops on the
 * input entry and waits for the estimate to follow.
 */
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

#include "tests/support/window_fixture.h"
#include "ui/log_panel.h"

namespace fs = std::filesystem;
using namespace quillmere;
using namespace quillmere::testing;

namespace {

// What became of a drag that entered `widget`, moved over it and was let go there.
struct DragOutcome {
    // The events hold a pointer to the mime data, not a copy, so the QMimeData must live as long
    // as anything reads it through them.
    QDragEnterEvent enter;
    QDragMoveEvent move;
    QDropEvent drop;
};

// Drags `mime` over `widget` and drops it there, as the window system would:
// the drop reaches the widget only when it accepted the drag.
std::unique_ptr<DragOutcome> drag_and_drop(QWidget* widget, const QMimeData& mime, Qt::DropActions offered)
{
    const QPoint at(3, 3);
    std::unique_ptr<DragOutcome> outcome(new DragOutcome{{at, offered, &mime, Qt::LeftButton, Qt::NoModifier},
                                                         {at, offered, &mime, Qt::LeftButton, Qt::NoModifier},
                                                         {at, offered, &mime, Qt::LeftButton, Qt::NoModifier}});
    // The enter has to go first: Qt remembers the widget that accepted it and routes the move and
    // the drop there. If none accepts, those two are not delivered and keep the ignored state they
    // were built with, which the test reads as a refusal.
    QCoreApplication::sendEvent(widget, &outcome->enter);
    QCoreApplication::sendEvent(widget, &outcome->move);
    QCoreApplication::sendEvent(widget, &outcome->drop);
    return outcome;
}

enum class Place { input_entry, output_entry, watermark_entry, prefix_entry, log, window };
enum class Payload { folder, folder_with_trailing_slash, file, two_folders, missing_folder, web_address };

struct Drop {
    const char* name;
    Place place;
    Payload payload;
    std::optional<Option> filled;  // none: the drag is refused
    // A row may narrow this: MoveOnlyRefused offers MoveAction alone, which leaves no copy to
    // agree to.
    Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Drop;
// failures then show the row's name instead of its bytes.
void PrintTo(const Drop& drop, std::ostream* os)
{
    *os << drop.name;
}

class FolderDrop : public WindowTest, public ::testing::WithParamInterface<Drop> {
protected:
    FolderDrop()
    {
        write_images(folder, 4);
        write_bytes(folder / "notes.txt", "not a folder");
        fs::create_directories(other);
    }

    QWidget* widget_at(Place place) const
    {
        switch (place) {
        case Place::input_entry: return ui.folder_entries[0];
        case Place::output_entry: return ui.folder_entries[1];
        case Place::watermark_entry: return ui.folder_entries[2];
        case Place::prefix_entry: return prefix_entry();
        // A scroll area receives its drag events on the viewport, not on the outer widget.
        case Place::log: return ui.log_panel->viewport();
        case Place::window: return app.get();  // labels and buttons take no drops: the window gets them
        }
        return nullptr;
    }

    // Finds the entry by its content: sets the option to a marker text and returns the line edit
    // that shows it, or null, which the test's ASSERT_NE reports. The marker stays in the option
    // afterwards, and the test relies on that to see that a drop left the prefix alone.
    QLineEdit* prefix_entry() const
    {
        ui.value(Option::prefix).set("prefix-marker");
        for (QLineEdit* edit : app->findChildren<QLineEdit*>()) {
            if (edit->text() == "prefix-marker")
                return edit;
        }
        return nullptr;
    }

    QList<QUrl> urls_of(Payload payload) const
    {
        switch (payload) {
        case Payload::folder: return {QUrl::fromLocalFile(qtext(folder))};
        case Payload::folder_with_trailing_slash: return {QUrl::fromLocalFile(qtext(folder) + "/")};
        case Payload::file: return {QUrl::fromLocalFile(qtext(folder / "notes.txt"))};
        case Payload::two_folders: return {QUrl::fromLocalFile(qtext(folder)), QUrl::fromLocalFile(qtext(other))};
        case Payload::missing_folder: return {QUrl::fromLocalFile(qtext(work / "nowhere"))};
        case Payload::web_address: return {QUrl("https://example.org/shoot/")};
        }
        return {};
    }

    // Declared before the two paths because members are initialized in this order and both are
    // built from it.
    TempDir work;
    fs::path folder = work / "shoot";
    fs::path other = work / "other";
};

TEST_P(FolderDrop, FillsTheEntryUnderItOrInputElseIsRefused)
{
    const Drop& drop = GetParam();
    QWidget* widget = widget_at(drop.place);
    ASSERT_NE(widget, nullptr);
    for (const Option option : {Option::input, Option::output, Option::watermark})
        ui.value(option).set("before");
    QMimeData mime;
    mime.setUrls(urls_of(drop.payload));
    // A QLineEdit inserts dropped plain text by itself, so the text must be there to show that a
    // refused file is not typed into the entry instead.
    mime.setText(mime.urls().isEmpty() ? QString() : mime.urls().front().toString());  // as file managers add

    const auto outcome = drag_and_drop(widget, mime, drop.offered);

    EXPECT_EQ(outcome->enter.isAccepted(), drop.filled.has_value());
    EXPECT_EQ(outcome->move.isAccepted(), drop.filled.has_value());
    EXPECT_EQ(outcome->drop.isAccepted(), drop.filled.has_value());
    if (drop.filled) {
        EXPECT_EQ(outcome->enter.dropAction(), Qt::CopyAction) << "a moved folder may be deleted by its file manager";
        EXPECT_EQ(outcome->drop.dropAction(), Qt::CopyAction);
    }
    // An empty `filled` equals no option, so a refused drag expects "before" three times.
    // FolderOnLogFillsInput expects the folder in input and "before" in output and watermark.
    for (const Option option : {Option::input, Option::output, Option::watermark})
        EXPECT_EQ(ui.value(option).get(), option == drop.filled ? qtext(folder) : "before") << option_row(option).key;
    if (drop.place == Place::prefix_entry) {
        EXPECT_EQ(ui.value(Option::prefix).get(), "prefix-marker");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Window, FolderDrop,
    ::testing::Values(Drop{"FolderOnInputEntry", Place::input_entry, Payload::folder, Option::input},
                      Drop{"FolderOnOutputEntry", Place::output_entry, Payload::folder, Option::output},
                      Drop{"FolderOnWatermarkEntry", Place::watermark_entry, Payload::folder, Option::watermark},
                      Drop{"FolderOnPrefixEntryFillsInput", Place::prefix_entry, Payload::folder, Option::input},
                      Drop{"FolderOnLogFillsInput", Place::log, Payload::folder, Option::input},
                      Drop{"FolderOnWindowFillsInput", Place::window, Payload::folder, Option::input},
                      Drop{"TrailingSlashIsDropped", Place::output_entry, Payload::folder_with_trailing_slash,
                           Option::output},
                      Drop{"FileRefused", Place::input_entry, Payload::file, {}},
                      Drop{"FileOnPrefixEntryRefused", Place::prefix_entry, Payload::file, {}},
                      Drop{"FileOnWindowRefused", Place::window, Payload::file, {}},
                      Drop{"TwoFoldersRefused", Place::input_entry, Payload::two_folders, {}},
                      Drop{"MissingFolderRefused", Place::watermark_entry, Payload::missing_folder, {}},
                      Drop{"WebAddressRefused", Place::output_entry, Payload::web_address, {}},
                      Drop{"MoveOnlyRefused", Place::input_entry, Payload::folder, {}, Qt::MoveAction}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, ADroppedInputFolderRefreshesTheEstimateAsTypingDoes)
{
    TempDir work;
    write_images(work / "shoot", 6);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(qtext(work / "shoot"))});

    drag_and_drop(ui.folder_entries[0], mime, Qt::CopyAction);

    EXPECT_EQ(ui.folder_entries[0]->text(), qtext(work / "shoot"));
    // Six images at two per grid make three grids.
    EXPECT_EQ(settled_estimate(ui.estimate_label), "Max grids available: 3");
}

}  // namespace
