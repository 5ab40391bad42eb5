/*
 * Keeps one working picture in step with its undo snapshots, its on-screen view and the crop
 * outline drawn over it. A loaded or handed-over picture is converted to 24 bits, restarts the
 * undo list and goes through Show, where undo, redo and finished operations also end. The view
 * widget paints from m_viewImage and sends its mouse events back to the manager, which scrolls the
 * box or inverts outline pixels in that image. The working picture itself is not drawn on, so
 * saving and operations see no outline.
 */
#include "enhance/image_manager.h"

#include "enhance/pixel_access.h"
#include "resources/bmp_codec.h"
#include "resources/jpeg_codec.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSaveFile>
#include <QScrollArea>
#include <QScrollBar>

namespace folivo::enhance {

// The picture on screen. It paints only what is exposed, converting that part for the
// screen, so showing a large picture costs no whole-picture conversion.
class TImageView : public QWidget {
public:
    TImageView(TImageManager& manager, QWidget* parent) : QWidget(parent), m_manager(manager) {
        setObjectName(QStringLiteral("imgView"));
        // Qt then skips erasing the background. Show sizes the widget to the picture, so the
        // picture covers all of it.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        const QImage& picture = m_manager.ViewImage();
        // QImage::copy pads what lies outside the image, so the area is cut to the picture first;
        // a null picture gives an empty rectangle.
        const QRect exposed = event->rect() & picture.rect();
        if (exposed.isEmpty())
            return;
        QPainter painter(this);
        painter.drawImage(exposed.topLeft(),
                          picture.copy(exposed).convertToFormat(QImage::Format_RGB32));
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            m_manager.MouseDown(event->position().toPoint());
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        // A move event names no button of its own, so the held state comes from buttons().
        m_manager.MouseMove(event->position().toPoint(), event->buttons() & Qt::LeftButton);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            m_manager.MouseUp();
    }

private:
    TImageManager& m_manager;
};

namespace {

// Clears the progress display on every way out of an operation.
class TProgressReset {
public:
    // A destructor also runs while an exception unwinds the stack, so an operation that raises
    // empties the display too.
    ~TProgressReset() { ReportProgress(0, 0, 0); }
};

} // namespace

TImageManager::TImageManager(QScrollArea* scrollBox, const QString& programFolder,
                             TUndoStorage undo)
    : m_scrollBox(scrollBox), m_undo(programFolder, undo) {
    // setWidget makes the scroll area the owner of the view; the manager keeps a plain pointer and
    // does not delete it.
    m_view = new TImageView(*this, scrollBox);
    scrollBox->setWidget(m_view);
    // The view keeps the size Show gives it, so mouse positions serve as picture coordinates
    // without scaling.
    scrollBox->setWidgetResizable(false);
    scrollBox->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // OnProgress is looked up at each report, so it may be set after construction. The registered
    // address is that of a member, which stays put because the manager cannot be copied.
    m_progress = [this](int minimum, int maximum, int position) {
        if (OnProgress)
            OnProgress(minimum, maximum, position);
    };
    RegisterProgressReceiver(&m_progress);
    // m_tool starts at 0, which matches neither tool, so this call passes SelectTool's same-tool
    // test and sets the cursor.
    SelectTool(tlScroll);
    Clear();
}

TImageManager::~TImageManager() {
    UnregisterProgressReceiver(&m_progress);
    m_undo.Clear();
}

QWidget* TImageManager::View() const {
    return m_view;
}

void TImageManager::LoadFile(const QString& fileName, TSourceKind kind) {
    // Every kind but skJpegFile goes to the bitmap decoder.
    const QImage picture = kind == skJpegFile ? resources::DecodeJpegFile(fileName)
                                              : resources::DecodeBmpFile(fileName);
    TakeBitmap(picture, kind);
}

void TImageManager::TakeBitmap(const QImage& bitmap, TSourceKind kind) {
    // Tested before the undo list is emptied, so a refused picture leaves the open one and its
    // history in place.
    if (bitmap.isNull())
        throw GFXException(QStringLiteral("Bad dimension"));
    const QImage picture = ToPixelFormat(bitmap, pf24bit);
    m_undo.Clear();
    m_undo.Add(QStringLiteral("Original"), picture);
    m_sourceKind = kind;
    Show(picture);
}

void TImageManager::Show(const QImage& bitmap) {
    m_working = ToPixelFormat(bitmap, pf24bit);
    m_viewImage = m_working; // shared until the crop tool draws on it
    // The old marking is dropped without inverting it back, because the image that held its
    // outline has just been replaced.
    m_crop = {};
    m_cropDragging = false;
    m_view->resize(m_working.size());
    m_view->show();
    m_view->update();
}

void TImageManager::Save(const QString& fileName, const TSaveOptions& options) const {
    if (options.IsJpeg) {
        resources::SaveJpeg(m_working, fileName, options.Quality);
        return;
    }
    const QByteArray bytes = EncodeBitmapFile(m_working);
    QSaveFile file(fileName);
    // The chain stops at the first failure. Without a successful commit(), QSaveFile discards its
    // temporary file and the target keeps its old content.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw StreamException(
            QStringLiteral("Can not write the file [%1]: %2").arg(fileName, file.errorString()));
}

void TImageManager::Clear() {
    m_undo.Clear();
    m_working = QImage();
    m_viewImage = QImage();
    m_crop = {};
    m_view->hide();
    m_view->resize(0, 0);
}

void TImageManager::Undo() {
    const int target = m_undo.Current() - 1;
    const QImage picture = m_undo.LoadBitmap(target); // raises before anything changes
    m_undo.SetCurrent(target);
    Show(picture);
}

void TImageManager::Redo() {
    const int target = m_undo.Current() + 1;
    // The order of Undo: the list position moves only once the snapshot has loaded.
    const QImage picture = m_undo.LoadBitmap(target);
    m_undo.SetCurrent(target);
    Show(picture);
}

bool TImageManager::RunOperation(const TImageOperation& operation, QWidget* owner) {
    TProgressReset reset;
    const std::optional<QImage> result = operation.Run(owner, m_working, m_progress);
    if (!result || result->isNull())
        return false;
    // Add comes first, so if storing the snapshot raises, the shown picture stays. An OnChange
    // handler sees the new UndoName but still the old WorkingImage, since Show runs last.
    m_undo.Add(operation.Name, *result);
    if (OnChange)
        OnChange();
    Show(*result);
    return true;
}

void TImageManager::SelectTool(TViewTool tool) {
    if (tool == m_tool)
        return;
    m_tool = tool;
    m_view->setCursor(tool == tlScroll ? Qt::OpenHandCursor : Qt::ArrowCursor);
}

// ---- Mouse tools ---------------------------------------------------------------------------

void TImageManager::MouseDown(QPoint position) {
    if (m_tool == tlScroll) {
        m_scrollStart = position;
        m_scrollDragging = true;
        m_view->setCursor(Qt::ClosedHandCursor);
        return;
    }
    TCropRect old = m_crop;
    // ClipCrop decides here as it did when the outline was last drawn, so there is an erasing pass
    // exactly when an outline is on the picture.
    if (ClipCrop(old))
        InvertCrop(old);
    m_crop = {position.x(), position.y(), position.x(), position.y()};
    m_cropDragging = true;
}

void TImageManager::MouseMove(QPoint position, bool leftHeld) {
    if (!leftHeld)
        return;
    if (m_tool == tlScroll && m_scrollDragging) {
        // Positions are the view's own, so the point under the cursor follows the cursor.
        QScrollBar* horizontal = m_scrollBox->horizontalScrollBar();
        QScrollBar* vertical = m_scrollBox->verticalScrollBar();
        // m_scrollStart stays fixed during the drag because the view moves under the cursor.
        // Pressed at x 120 and now at 100, the bar moves by +20; the same cursor place then reads
        // 120 again.
        horizontal->setValue(horizontal->value() + m_scrollStart.x() - position.x());
        vertical->setValue(vertical->value() + m_scrollStart.y() - position.y());
        return;
    }
    if (m_tool == tlCrop && m_cropDragging) {
        // The old outline must go while m_crop still holds its corners; the second pass draws the
        // new one.
        if (ClipCrop(m_crop))
            InvertCrop(m_crop);
        m_crop.Right = position.x();
        m_crop.Bottom = position.y();
        if (ClipCrop(m_crop))
            InvertCrop(m_crop);
    }
}

void TImageManager::MouseUp() {
    if (m_scrollDragging)
        m_view->setCursor(Qt::OpenHandCursor);
    m_scrollDragging = false;
    // m_crop is kept, so CropRect still gives the marked rectangle after the button is released.
    m_cropDragging = false;
}

// Valid when the clipped rectangle is more than 10 pixels each way; only then is the
// clipped form stored back.
bool TImageManager::ClipCrop(TCropRect& rect) const {
    TCropRect clipped = rect;
    clipped.Left = qMax(clipped.Left, 0);
    clipped.Top = qMax(clipped.Top, 0);
    clipped.Right = qMin(clipped.Right, m_viewImage.width());
    clipped.Bottom = qMin(clipped.Bottom, m_viewImage.height());
    // On a picture 100 wide, Left 95 and Right 130 clip to 95..100: 5 wide, so refused, and rect
    // keeps its unclipped values.
    if (clipped.Right - clipped.Left <= 10 || clipped.Bottom - clipped.Top <= 10)
        return false;
    rect = clipped;
    return true;
}

// Inverts the outline (left, top) -> (right, top) -> (right, bottom) -> (left, bottom) ->
// (left, top), each line without its end point, so every outline pixel is inverted exactly
// once and a second call restores the picture.
void TImageManager::InvertCrop(const TCropRect& rect) {
    const int width = m_viewImage.width();
    const int height = m_viewImage.height();
    auto invert = [&](int x, int y) {
        // Right and Bottom may equal the width and height, so those lines can lie one past the
        // last pixel and are skipped.
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        // scanLine detaches m_viewImage from data it shares with m_working before the write. XOR
        // with 0xFF undoes itself: 0x30 becomes 0xCF, then 0x30 again.
        uchar* pixel = m_viewImage.scanLine(y) + 3 * x;
        pixel[0] ^= 0xFF;
        pixel[1] ^= 0xFF;
        pixel[2] ^= 0xFF;
    };
    for (int x = rect.Left; x < rect.Right; ++x)
        invert(x, rect.Top);
    for (int y = rect.Top; y < rect.Bottom; ++y)
        invert(rect.Right, y);
    for (int x = rect.Right; x > rect.Left; --x)
        invert(x, rect.Bottom);
    for (int y = rect.Bottom; y > rect.Top; --y)
        invert(rect.Left, y);
    // A QRect made from two points includes both, so the right column and bottom row are repainted
    // too.
    m_view->update(QRect(QPoint(rect.Left, rect.Top), QPoint(rect.Right, rect.Bottom)));
}

} // namespace folivo::enhance
