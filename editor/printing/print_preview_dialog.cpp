/*
 * Renders one album sheet at a time into a label inside a scroll area, driven by tool bar buttons.
 * Paging, "Go" and zooming meet in ShowPage, which checks the index, asks the print manager for an
 * image at the current zoom height and resets the scroll position. The current page and zoom level
 * live in the form; ShowPage reads the zoom but leaves the current page to its callers. Errors
 * travel as exceptions up to Command, which wraps the tool bar slots and shows them. The print
 * manager is held by reference and must outlive the form.
 */
#include "editor/printing/print_preview_dialog.h"

#include "album/album_manager.h"
#include "editor/printing/print_manager.h"
#include "lang/xlm_controller.h"
#include "lang/xlm_forms.h"
#include "pages/photo_page_exception.h"
#include "shell/messages.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace folivo::editor {

namespace {

// Vertical pixels a wheel notch scrolls the picture.
constexpr int kWheelStep = 10;

} // namespace

int TfrmPrintPreview::ZoomHeight(int level) {
    static const int heights[kZoomLevels] = {297, 445, 594, 792, 891};
    // Clamping keeps the table lookup in range: level 7 reads entry 4 (891) and level -1 reads
    // entry 0 (297).
    return heights[std::clamp(level, 0, kZoomLevels - 1)];
}

TfrmPrintPreview::TfrmPrintPreview(TPrintManager& manager, QWidget* parent)
    : QDialog(parent), m_manager(manager) {
    setObjectName(QStringLiteral("frmPrintPreview"));
    setWindowTitle(QStringLiteral("Print Preview..."));
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowState(Qt::WindowMaximized);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_toolBar = new QToolBar(this);
    // The form pointer and slot are captured by value because the connection outlives this
    // constructor. Going through Command keeps an exception from a slot, such as ShowPage's range
    // error, from escaping into Qt's event loop.
    const auto add = [form = this](const char* name, const QString& caption,
                                   void (TfrmPrintPreview::*slot)()) {
        QAction* action = form->m_toolBar->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        QObject::connect(action, &QAction::triggered, form,
                         [form, slot] { form->Command([form, slot] { (form->*slot)(); }); });
    };
    add("tbPrint", QStringLiteral("Print"), &TfrmPrintPreview::Print);
    m_toolBar->addSeparator();
    add("tbZoomIn", QStringLiteral("Zoom In"), &TfrmPrintPreview::ZoomIn);
    add("tbZoomOut", QStringLiteral("Zoom Out"), &TfrmPrintPreview::ZoomOut);
    m_toolBar->addSeparator();
    m_lblPage = new QLabel(QStringLiteral("Page No:  "), m_toolBar);
    m_lblPage->setObjectName(QStringLiteral("lblPageNo"));
    m_toolBar->addWidget(m_lblPage);
    m_edtPage = new QLineEdit(m_toolBar);
    m_edtPage->setObjectName(QStringLiteral("edtPageNo"));
    m_edtPage->setMaximumWidth(60);
    m_toolBar->addWidget(m_edtPage);
    add("tbGo", QStringLiteral("Go"), &TfrmPrintPreview::Go);
    add("tbPrevious", QStringLiteral("Previous"), &TfrmPrintPreview::Previous);
    add("tbNext", QStringLiteral("Next"), &TfrmPrintPreview::Next);
    m_toolBar->addSeparator();
    QAction* close = m_toolBar->addAction(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("tbClose"));
    connect(close, &QAction::triggered, this, &QDialog::reject);
    layout->addWidget(m_toolBar);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("sbPage"));
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_image = new QLabel(m_scroll);
    m_image->setObjectName(QStringLiteral("imgPage"));
    m_scroll->setWidget(m_image);
    layout->addWidget(m_scroll);
    // The filter sits on the area, its viewport and the picture, so that eventFilter sees the
    // wheel whichever of them receives it.
    m_scroll->installEventFilter(this);
    m_scroll->viewport()->installEventFilter(this);
    m_image->installEventFilter(this);
    m_xlm = new lang::TxlmController(this);
    // The page range goes behind the translated caption; the caption alone is translated.
    m_xlm->OnLanguageChanging = [this](lang::TxlmController*) {
        m_lblPage->setText(m_pageCaption);
    };
    m_xlm->OnLanguageChanged = [this](lang::TxlmController*) {
        m_pageCaption = m_lblPage->text();
        ShowPageRange();
    };
    // Must be set before Loaded: the changing hook writes m_pageCaption into the label, and an
    // empty caption would wipe the text to be translated.
    m_pageCaption = m_lblPage->text();
    m_xlm->Loaded();
    ShowPageRange();
    // ShowPage(0) would throw out of the constructor for an album without pages, so such a form
    // opens with an empty picture.
    if (m_manager.Album().PageCount() > 0) {
        ShowPage(0);
    }
}

TfrmPrintPreview::~TfrmPrintPreview() = default;

void TfrmPrintPreview::ShowPageRange() {
    // With the caption "Page No:  " and ten pages the label reads "Page No:  [0-9]   ". The range
    // is built from m_pageCaption, not from the label's text, so repeated calls don't pile up
    // ranges.
    m_lblPage->setText(m_pageCaption +
                       QStringLiteral("[0-%1]   ").arg(m_manager.Album().PageCount() - 1));
}

void TfrmPrintPreview::Command(const std::function<void()>& command) {
    shell::RunShowingErrors(command, this);
}

void TfrmPrintPreview::ShowPage(int index) {
    // Checked before anything changes, so a refused index leaves the edit, the picture and the
    // cursor as they were.
    if (index < 0 || index >= m_manager.Album().PageCount()) {
        throw pages::PhotoPageException(m_xlm->GetMessage(
            XLM_MSG("TfrmPrintPreview", "PageOutOfRange", "Page index out of range!")));
    }
    m_edtPage->setText(QString::number(index));
    // Override cursors stack up in Qt, so both the normal path and the catch block must restore
    // exactly once; otherwise the wait cursor would stay after an error.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        const QImage sheet = m_manager.RenderSheet(index, ZoomHeight(m_zoom));
        m_image->setPixmap(QPixmap::fromImage(sheet));
        // The scroll area doesn't resize its widget by itself here, so the label takes the sheet's
        // size; the scroll bar ranges follow from it.
        m_image->resize(sheet.size());
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    m_scroll->horizontalScrollBar()->setValue(0);
    m_scroll->verticalScrollBar()->setValue(0);
    QApplication::restoreOverrideCursor();
}

void TfrmPrintPreview::Go() {
    bool ok = false;
    // Empty text and numbers too large for an int also clear ok. The error is raised before
    // m_current changes.
    const int index = m_edtPage->text().trimmed().toInt(&ok);
    if (!ok) {
        throw pages::PhotoPageException(m_xlm->FormatMessage(
            XLM_MSG("TfrmPrintPreview", "NotInteger", "'%s' is not a valid integer value"),
            {m_edtPage->text()}));
    }
    m_current = index;
    ShowPage(m_current);
}

// From a page outside the album (after "Go"), Previous comes back to the last page and
// Next to the first.
void TfrmPrintPreview::Previous() {
    // With ten pages, page 4 gives min(3, 9) = 3 and page 25 gives min(24, 9) = 9. An album
    // without pages gives -1, which the target test below turns into no move.
    const int target = std::min(m_current - 1, m_manager.Album().PageCount() - 1);
    if (m_current > 0 && target >= 0) {
        // Shown first and stored after, so that m_current stays put if rendering throws.
        ShowPage(target);
        m_current = target;
    }
}

void TfrmPrintPreview::Next() {
    if (m_current < m_manager.Album().PageCount() - 1) {
        // From page 4 this gives 5; from -5 it gives max(-4, 0) = 0, the first page.
        const int target = std::max(m_current + 1, 0);
        ShowPage(target);
        m_current = target;
    }
}

void TfrmPrintPreview::ZoomIn() {
    if (m_zoom < kZoomLevels - 1) {
        // Changed before the call because ShowPage reads m_zoom for the height: from the starting
        // level 2 the sheet grows from 594 to 792 pixels.
        ++m_zoom;
        ShowPage(m_current);
    }
}

void TfrmPrintPreview::ZoomOut() {
    if (m_zoom > 0) {
        --m_zoom;
        ShowPage(m_current);
    }
}

void TfrmPrintPreview::Print() {
    m_manager.Print();
}

bool TfrmPrintPreview::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        QScrollBar* bar = m_scroll->verticalScrollBar();
        // Holds Qt's wheel angle, of which only the sign is used: 120 and 240 both scroll up by
        // kWheelStep. A purely sideways movement gives 0 and scrolls nothing.
        const int notches = wheel->angleDelta().y();
        if (notches != 0) {
            bar->setValue(bar->value() + (notches < 0 ? kWheelStep : -kWheelStep));
        }
        // Consuming the event keeps the scroll area from adding its own wheel scrolling to this
        // step.
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        m_scroll->setFocus(); // so that the wheel reaches it
    }
    return QDialog::eventFilter(watched, event);
}

namespace {

// What a sample preview for the translator's template shows: an album without pages.
class TSamplePreview : public QObject {
public:
    album::TAlbumManager Album;
    // Declared after Album because it is constructed from it; members are built in order of
    // declaration.
    TPrintManager Manager{Album};
};

} // namespace

XLM_REGISTER_FORM(lang::kXlmEditor, [](QWidget* parent) {
    auto* sample = new TSamplePreview;
    auto* form = new TfrmPrintPreview(sample->Manager, parent);
    // The form needs the manager at construction, so ownership is set afterwards. As a child, the
    // sample is deleted with the form, after the form's own destructor body has run.
    sample->setParent(form);
    return form;
})

} // namespace folivo::editor
