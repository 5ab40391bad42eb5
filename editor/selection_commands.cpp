/*
 * Carries out editor commands on a page view's selection, keeping two structures in step: the item
 * views in Items() and the records behind them in RdPage(), which may be null. Commands over
 * several items take a list of the selected views first and then change both sides view by view,
 * while commands for one item go through OnlySelected. Copy and paste use a text form in which
 * each item is a block between two marker tokens, written by SelectionItemText and taken apart by
 * ItemTextTokens.
 */
#include "editor/selection_commands.h"

#include "album/rd_item.h"
#include "album/rd_page.h"
#include "pages/multi_selector.h"
#include "pages/photo_item.h"
#include "pages/photo_page.h"
#include "pages/photo_page_exception.h"

#include <QClipboard>
#include <QGuiApplication>
#include <utility>
#include <vector>

namespace folivo::editor {

namespace {

using folivo::pages::PhotoPageException;
using folivo::pages::TPhotoItem;
using folivo::pages::TPhotoPage;

const QString kBlockStart = QStringLiteral("<<*");
const QString kBlockEnd = QStringLiteral("*>>");

// The selected views in selection order, taken before anything changes the selection.
std::vector<TPhotoItem*> SelectedViews(TPhotoPage& page) {
    std::vector<TPhotoItem*> views;
    for (int i = 0; i < page.Selection().Count(); ++i) {
        views.push_back(page.Selection().Get(i)->Item());
    }
    return views;
}

// Gives null for an empty selection and for several items alike, so callers cannot tell the two
// apart.
folivo::album::TRdItem* OnlySelected(TPhotoPage& page) {
    if (page.Selection().Count() != 1) {
        return nullptr;
    }
    return page.Selection().Get(0)->Item()->RdItem();
}

} // namespace

QString SelectionItemText(TPhotoPage& page) {
    QString text;
    for (TPhotoItem* view : SelectedViews(page)) {
        // The carriage return is code 13, which ItemTextTokens takes as a separator, so each
        // marker comes back as a token of its own.
        text += kBlockStart + QLatin1Char('\r');
        view->RdItem()->SaveToText(text);
        text += kBlockEnd + QLatin1Char('\r');
    }
    return text;
}

QStringList ItemTextTokens(const QString& text) {
    QStringList tokens;
    QString current;
    for (const QChar c : text) {
        // Separators in a row give no empty tokens: "<<*", two carriage returns and "A=1" yield
        // just "<<*" and "A=1". Code 0 is not a separator and stays inside its token.
        if (c.unicode() >= 1 && c.unicode() <= 32) {
            if (!current.isEmpty()) {
                tokens.append(current);
                current.clear();
            }
        } else {
            current += c;
        }
    }
    // The text need not end with a separator; a last token still being gathered is stored here.
    if (!current.isEmpty()) {
        tokens.append(current);
    }
    return tokens;
}

bool IsItemText(const QString& text) {
    const QStringList tokens = ItemTextTokens(text);
    // The size test comes first because first() and last() need a non-empty list. Tokens between
    // the outer two are not looked at, so PasteItemText can still fail on text accepted here.
    return tokens.size() >= 2 && tokens.first() == kBlockStart && tokens.last() == kBlockEnd;
}

int PasteItemText(TPhotoPage& page, const QString& text) {
    folivo::album::TRdPage* record = page.RdPage();
    if (record == nullptr) {
        return 0;
    }
    int created = 0;
    // The album learns of what was pasted even when a later block fails.
    struct TNotify {
        folivo::album::TRdPage* Record;
        // A reference, so the destructor sees the count reached when the function is left, whether
        // by return or by exception.
        const int& Created;
        ~TNotify() {
            if (Created > 0 && Record->OnChange) {
                Record->OnChange(Record);
            }
        }
    } notify{record, created};
    bool inside = false;
    QStringList lines;
    for (const QString& token : ItemTextTokens(text)) {
        if (token == kBlockStart) {
            // A new start marker drops what an unfinished block had gathered: from "<<* A <<* B
            // *>>" only B reaches the record.
            lines.clear();
            inside = true;
        } else if (token == kBlockEnd) {
            if (inside) {
                record->AddItemFromText(lines);
                // Counted after the call, so a block whose creation throws is not included.
                ++created;
            }
            lines.clear();
            inside = false;
        } else if (inside) {
            lines.append(token);
        }
    }
    return created;
}

void CopyToClipboard(TPhotoPage& page) {
    if (page.Selection().Count() == 0) {
        return;
    }
    QGuiApplication::clipboard()->setText(SelectionItemText(page));
}

int PasteFromClipboard(TPhotoPage& page) {
    return PasteItemText(page, QGuiApplication::clipboard()->text());
}

bool CanPaste() {
    return IsItemText(QGuiApplication::clipboard()->text());
}

void DeleteSelected(TPhotoPage& page) {
    const std::vector<TPhotoItem*> views = SelectedViews(page);
    page.Selection().Clear();
    folivo::album::TRdPage* record = page.RdPage();
    for (TPhotoItem* view : views) {
        // Fetched before Delete, because the view is not to be used once it has been removed.
        folivo::album::TRdItem* item = view->RdItem();
        page.Items().Delete(view);
        if (record != nullptr) {
            record->DeleteItem(item);
        }
    }
}

void BringSelectionToFront(TPhotoPage& page) {
    // The views are raised in selection order, so the one selected last ends up on top: with A
    // then B selected, B lies above A.
    for (TPhotoItem* view : SelectedViews(page)) {
        if (page.RdPage() != nullptr) {
            page.RdPage()->BringToFront(view->RdItem());
        }
        page.Items().MoveToFront(view);
    }
}

void SendSelectionToBack(TPhotoPage& page) {
    // Here the one selected last ends up lowest: with A then B selected, B lies beneath A.
    for (TPhotoItem* view : SelectedViews(page)) {
        if (page.RdPage() != nullptr) {
            page.RdPage()->SendToBack(view->RdItem());
        }
        page.Items().MoveToBack(view);
    }
}

bool EditSelected(TPhotoPage& page) {
    folivo::album::TRdItem* item = OnlySelected(page);
    if (item == nullptr) {
        // This leaves by exception, which is why item can be used below without another test.
        folivo::pages::RaisePhotoPage(
            XLM_MSG("TMultiSelecter", "MultiProperties",
                    "Can not show item properties for multi selections!"));
    }
    return item->ShowProperties();
}

bool ExtensionCaption(TPhotoPage& page, int n, QString& caption) {
    folivo::album::TRdItem* item = OnlySelected(page);
    if (item == nullptr) {
        return false;
    }
    switch (n) {
    case 1:
        return item->GetExtendFunction1(caption);
    case 2:
        return item->GetExtendFunction2(caption);
    case 3:
        return item->GetExtendFunction3(caption);
    // Numbers outside 1 to 3 give false and leave caption unchanged.
    default:
        return false;
    }
}

void RunExtension(TPhotoPage& page, int n) {
    folivo::album::TRdItem* item = OnlySelected(page);
    if (item == nullptr) {
        folivo::pages::RaisePhotoPage(XLM_MSG("TMultiSelecter", "MultiExtend",
                                              "Can not do extend function for multi-selection!"));
    }
    switch (n) {
    case 1:
        item->ExecuteExtendFunction1();
        break;
    case 2:
        item->ExecuteExtendFunction2();
        break;
    case 3:
        item->ExecuteExtendFunction3();
        break;
    // Other numbers do nothing and raise no error, unlike a wrong selection.
    default:
        break;
    }
}

} // namespace folivo::editor
