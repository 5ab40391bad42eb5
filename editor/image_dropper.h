// Pictures dragged from the file manager onto a page view.
//
// TImageDropper watches one page view (as its event filter, so the view's own handling of
// every other event stays as it is): while a drag of local files is over a page it shows
// the page highlighted; the drop is accepted at once and, once its event has returned (the
// file manager's drag is over by then), the pictures are added (folders give the pictures
// inside them, in natural order):
//   one file        an image item in the default box (800, 500, 8400 x 9000), no question;
//   several files   the "Drop Images..." dialog: each on a new page inserted right after the
//                   drop page (so they end up in reverse order) and fitted to it, or all
//                   stacked on this page in the default box; then "%d images had been
//                   added!".
// A view without a page ignores drops; edit mode does not matter. Errors (a picture that
// cannot be decoded, a page after the back cover) stop the drop with their message in the
// error box; what was added before stays (a picture is read before its page is made, so
// none is left empty).
//
// Lifetime: created for a page view, which must outlive it. User-interface thread.
#pragma once

#include "lang/xlm_object.h"
#include "shell/dialog_form.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

class QRadioButton;

namespace folivo::album {
class TRdItem;
class TRdPage;
} // namespace folivo::album
namespace folivo::pages {
class TPhotoPage;
}

namespace folivo::editor {

// The "Drop Images..." dialog: group "Placement:" with "Place all images on this page."
// and "Place each image on a separate page.".
class TfrmDropImages : public shell::TDialogForm {
    Q_OBJECT
public:
    TfrmDropImages(QWidget* parent, bool eachOnPage);
    bool EachOnPage() const;

private:
    QRadioButton* m_rbAll;
    QRadioButton* m_rbEach;
};

// Shows the dialog with eachOnPage preselected; true on OK, with the chosen placement.
bool AskDropPlacement(QWidget* parent, bool& eachOnPage);

class TImageDropper : public QObject {
    Q_OBJECT
public:
    explicit TImageDropper(pages::TPhotoPage* view);
    ~TImageDropper() override;

    // Adds files to the view's page by the rules above; raises the errors it meets.
    void DropFiles(const QStringList& files);
    // Whether the page is shown highlighted (a drag is over it).
    bool Highlighted() const;

    // The placement question; the dialog unless replaced.
    std::function<bool(bool& eachOnPage)> AskPlacement;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetHighlight(bool on);

    pages::TPhotoPage* m_view;
    QPointer<QWidget> m_highlight;
    lang::TxlmObject m_xlm;
};

} // namespace folivo::editor
