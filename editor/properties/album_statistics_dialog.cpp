/*
 * Tallies what an album holds and shows the totals in a small read-only window. CountAlbum walks
 * the pages once and returns a plain TAlbumStatistics by value; the dialog is then built from that
 * snapshot and never sees the album itself. Because nothing links the two afterwards, a change to
 * the album shows up only when both steps are run again.
 */
#include "editor/properties/album_statistics_dialog.h"

#include "album/album_manager.h"
#include "album/image_rd_item.h"
#include "album/shape_rd_item.h"
#include "album/text_rd_item.h"
#include "lang/xlm_forms.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace folivo::editor {

TAlbumStatistics CountAlbum(const album::TAlbumManager& album) {
    TAlbumStatistics statistics;
    statistics.Name = album.Properties().Name;
    statistics.PageCount = album.PageCount();
    for (int p = 0; p < album.PageCount(); ++p) {
        const album::TRdPage* page = album.Pages(p);
        for (int i = 0; i < page->ItemCount(); ++i) {
            const album::TRdItem* item = page->Items(i);
            // The tests form one else-if chain, so an item raises at most one counter, and an item
            // that matches none of the three casts is passed over.
            if (dynamic_cast<const album::TTextRdItem*>(item) != nullptr)
                ++statistics.NoteCount;
            else if (dynamic_cast<const album::TImageRdItem*>(item) != nullptr)
                ++statistics.ImageCount;
            else if (dynamic_cast<const album::TShapeRdItem*>(item) != nullptr)
                ++statistics.ShapeCount;
        }
    }
    return statistics;
}

TfrmAlbumStatistics::TfrmAlbumStatistics(const TAlbumStatistics& statistics, QWidget* parent)
    : TDialogForm(parent) {
    setWindowTitle(QStringLiteral("Album Statistics..."));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Informations:"), this);
    group->setObjectName(QStringLiteral("grp1"));
    auto* form = new QFormLayout(group);
    // The number n becomes part of the caption's object name: row 3 gives "lbl1_3" for "Note
    // Count:".
    const auto addRow = [&](int n, const QString& caption, const QString& value) {
        auto* label = new QLabel(caption, group);
        label->setObjectName(QStringLiteral("lbl1_%1").arg(n));
        // Values are data, not captions: no object name, so no translation touches them.
        auto* shown = new QLabel(value, group);
        // Plain text keeps an album name such as "<b>Trip</b>" visible as typed; QLabel's default
        // mode would detect the markup and render it.
        shown->setTextFormat(Qt::PlainText);
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
        shown->setMinimumWidth(160);
        form->addRow(label, shown);
    };
    addRow(1, QStringLiteral("Name:"), statistics.Name);
    addRow(2, QStringLiteral("Page Count:"), QString::number(statistics.PageCount));
    addRow(3, QStringLiteral("Note Count:"), QString::number(statistics.NoteCount));
    addRow(4, QStringLiteral("Image Count:"), QString::number(statistics.ImageCount));
    addRow(5, QStringLiteral("Shape Count:"), QString::number(statistics.ShapeCount));
    layout->addWidget(group);
    AddButtonRow(layout, false);
    // The dialog's standard OK button is reused as the closing button, so it gets a new caption
    // and a new object name.
    OkButton()->setText(QStringLiteral("Close"));
    OkButton()->setObjectName(QStringLiteral("btnClose"));
    FinishForm();
}

// The form is registered with empty statistics, so an instance made this way has a blank name and
// zeros.
XLM_REGISTER_FORM(lang::kXlmEditor, [](QWidget* parent) {
    return new TfrmAlbumStatistics(TAlbumStatistics{}, parent);
})

} // namespace folivo::editor
