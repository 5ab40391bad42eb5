// What the editor does with a page view's selection: delete, stacking order, property
// dialog, extension commands, and cut/copy/paste through the system clipboard.
//
// Item text: for each item, in selection order, a line "<<*", the record's property lines
// ("NAME=" + Base64 value) and a line "*>>"; every line ends with a single carriage return.
// The text is plain, so a copy can be pasted into another album or kept in a text editor.
// Clipboard text is outside input: a block that does not parse stops the paste with the
// record's error (blocks before it stay pasted); nothing else is trusted from it.
//
// Errors: PhotoPageException for the multi-selection rules, AlbumManagerException from the
// records. User-interface thread only.
#pragma once
#include <QString>
#include <QStringList>

namespace folivo::pages {
class TPhotoPage;
}

namespace folivo::editor {

// The item text of the page view's selection; empty when nothing is selected.
QString SelectionItemText(folivo::pages::TPhotoPage& page);
// Splits item text at every run of characters with codes 1 to 32.
QStringList ItemTextTokens(const QString& text);
// True for text with at least two tokens, the first "<<*" and the last "*>>".
bool IsItemText(const QString& text);
// Creates the items of every complete block on the page view's record (they join the
// selection); returns how many. The page's OnChange fires once when any was created, also
// when a later block fails and its error passes on.
int PasteItemText(folivo::pages::TPhotoPage& page, const QString& text);

// With nothing selected the clipboard keeps its content.
void CopyToClipboard(folivo::pages::TPhotoPage& page);
int PasteFromClipboard(folivo::pages::TPhotoPage& page);
bool CanPaste();

// Removes the selected item views and their records; the selection is cleared first so no
// selecter outlives its view.
void DeleteSelected(folivo::pages::TPhotoPage& page);
void BringSelectionToFront(folivo::pages::TPhotoPage& page);
void SendSelectionToBack(folivo::pages::TPhotoPage& page);
// The property dialog of the only selected item; raises "Can not show item properties for
// multi selections!" otherwise.
bool EditSelected(folivo::pages::TPhotoPage& page);
// Extension command n (1..3) of the only selected item; false with none or several.
bool ExtensionCaption(folivo::pages::TPhotoPage& page, int n, QString& caption);
// Raises "Can not do extend function for multi-selection!" unless exactly one is selected.
void RunExtension(folivo::pages::TPhotoPage& page, int n);

} // namespace folivo::editor
