/*
 * Lets the user drop picture files and folders onto a page view. An event filter on the view
 * accepts or refuses the drag and shows a translucent overlay meanwhile. On a drop it copies the
 * file names and queues the remaining work, which runs after the drag has ended: folders are
 * expanded, DropFiles asks where several pictures should go, and the album gets them. The view
 * must have a page both when the drop arrives and when the queued call runs.
 */
#include "editor/image_dropper.h"

#include "album/album_manager.h"
#include "album/path_macro.h"
#include "album/rd_page.h"
#include "editor/file_lists.h"
#include "lang/xlm_forms.h"
#include "pages/photo_page.h"
#include "resources/picture_loader.h"
#include "shell/messages.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QMimeData>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>

namespace folivo::editor {

namespace {

// Drawn over the page while a drag is over it; lets every mouse event through.
class TDropHighlight : public QWidget {
public:
    explicit TDropHighlight(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("DropHighlight"));
        // The overlay covers the whole view, so without this it would be the widget under the
        // pointer instead of the view.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Keeps Qt from clearing the area first, so the page shows through the fill.
        setAttribute(Qt::WA_NoSystemBackground);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QColor color = palette().color(QPalette::Highlight);
        QColor fill = color;
        fill.setAlpha(60);
        painter.fillRect(rect(), fill);
        painter.setPen(QPen(color, 4));
        // A pen 4 wide reaches 2 pixels to either side of its line, so moving the line in by 2
        // keeps the whole frame inside the widget.
        painter.drawRect(rect().adjusted(2, 2, -2, -2));
    }
};

} // namespace

TfrmDropImages::TfrmDropImages(QWidget* parent, bool eachOnPage) : TDialogForm(parent) {
    setObjectName(QStringLiteral("frmDropImages"));
    setWindowTitle(QStringLiteral("Drop Images..."));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Placement:"), this);
    group->setObjectName(QStringLiteral("grpPlacement"));
    auto* inner = new QVBoxLayout(group);
    m_rbAll = new QRadioButton(QStringLiteral("Place all images on this page."), group);
    m_rbAll->setObjectName(QStringLiteral("rbAllOnPage"));
    m_rbEach = new QRadioButton(QStringLiteral("Place each image on a separate page."), group);
    m_rbEach->setObjectName(QStringLiteral("rbEachOnPage"));
    inner->addWidget(m_rbAll);
    inner->addWidget(m_rbEach);
    (eachOnPage ? m_rbEach : m_rbAll)->setChecked(true);
    layout->addWidget(group);
    AddButtonRow(layout);
    FinishForm();
}

bool TfrmDropImages::EachOnPage() const {
    return m_rbEach->isChecked();
}

// eachOnPage goes in as the preselected choice and is changed only when the dialog is accepted.
bool AskDropPlacement(QWidget* parent, bool& eachOnPage) {
    TfrmDropImages dialog(parent, eachOnPage);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    eachOnPage = dialog.EachOnPage();
    return true;
}

TImageDropper::TImageDropper(pages::TPhotoPage* view)
    : QObject(view), m_view(view), m_xlm(this, QStringLiteral("TImageDropper")) {
    setObjectName(QStringLiteral("ImageDropper"));
    // The window is looked up when the question is asked, not now, so a view placed in another
    // window later still gets the right parent.
    AskPlacement = [this](bool& each) { return AskDropPlacement(m_view->window(), each); };
    m_highlight = new TDropHighlight(view);
    view->setAcceptDrops(true);
    view->installEventFilter(this);
}

TImageDropper::~TImageDropper() {
    m_view->removeEventFilter(this);
    m_view->setAcceptDrops(false);
    delete m_highlight;
}

bool TImageDropper::Highlighted() const {
    return m_highlight && m_highlight->isVisible();
}

void TImageDropper::SetHighlight(bool on) {
    if (!m_highlight)
        return;
    // Size and stacking are set on every showing, since the view may have been resized or have
    // gained child widgets since the last one.
    if (on) {
        m_highlight->setGeometry(m_view->rect());
        m_highlight->raise();
    }
    m_highlight->setVisible(on);
}

// The drag events handled here return true and so do not reach the view; other events pass through
// unchanged.
bool TImageDropper::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_view)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // One local file or folder is enough. Its type is not looked at here, so a text file is
        // accepted as well.
        const bool wanted =
            m_view->RdPage() != nullptr && !DroppedFiles(*drag->mimeData()).isEmpty();
        if (wanted)
            drag->acceptProposedAction();
        else
            drag->ignore();
        SetHighlight(wanted);
        return true;
    }
    case QEvent::DragLeave:
        SetHighlight(false);
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // A drop is not followed by a drag-leave event, so the overlay has to be hidden here.
        SetHighlight(false);
        if (m_view->RdPage() == nullptr) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        // The file manager's drag lasts until this event returns: the folders, the question
        // and the pictures come after, so the drag ends at once and nothing waits on a
        // dialog in the middle of it. The mime data goes with the event; its names stay.
        QMetaObject::invokeMethod(
            this,
            [this, dropped = DroppedFiles(*drop->mimeData())] {
                shell::RunShowingErrors([this, &dropped] { DropFiles(ExpandFolders(dropped)); },
                                        m_view->window());
            },
            Qt::QueuedConnection);
        return true;
    }
    default:
        return false;
    }
}

// Checks the page again because this runs after the drop event, when the view may show none. A
// dropped folder without pictures gives an empty list and ends here without a message.
void TImageDropper::DropFiles(const QStringList& files) {
    album::TRdPage* page = m_view->RdPage();
    if (page == nullptr || files.isEmpty())
        return;
    // One picture leaves nothing to choose, so it goes on the current page without question or
    // message. A folder holding a single picture takes this path too.
    if (files.size() == 1) {
        page->AddImageFile(files.front(), -1, -1, album::kNoLink);
        return;
    }
    bool eachOnPage = true;
    // Cancelling returns before anything is added. The initial true makes separate pages the
    // preselected choice.
    if (!AskPlacement || !AskPlacement(eachOnPage))
        return;
    if (eachOnPage) {
        album::TAlbumManager* album = page->Manager();
        // A page without a manager has no album to take further pages.
        if (album == nullptr)
            return;
        const int at = page->PageIndex() + 1;
        for (const QString& file : files) {
            // The picture is read before its page is made, so one that cannot be decoded
            // leaves no empty page behind.
            const QSize size = resources::TFilePictureLoader().PictureSize(file);
            album->InsertPage(at)->AddImageFile(file, size.width(), size.height(), album::kNoLink);
        }
    } else {
        for (const QString& file : files)
            page->AddImageFile(file, -1, -1, album::kNoLink);
    }
    // Reached once every file has been handled; an exception from one of them skips the message,
    // and the pictures added before it stay.
    shell::ShowInformation(
        m_xlm.FormatMessage(XLM_MSG("TImageDropper", "ImagesAdded", "%d images had been added!"),
                            {static_cast<int>(files.size())}),
        m_view->window());
}

// The factory passes just a parent, so the preselected choice is fixed here.
XLM_REGISTER_FORM(lang::kXlmEditor,
                  [](QWidget* parent) { return new TfrmDropImages(parent, true); })

} // namespace folivo::editor
