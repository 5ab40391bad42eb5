// TImageManager: the working picture of the enhance window, its view inside the window's
// scroll box, the two mouse tools, the image operations and the undo list.
//
// The working picture is always 24 bits per pixel (Format_BGR888) while one is open. Every
// state of it is an entry of the undo list ("Original" first); undo and redo move through
// the list without firing OnChange. An operation's result becomes a new entry under the
// operation's name, fires OnChange and is shown; a cancelled or failed operation changes
// nothing. Errors are exceptions with the user-visible message (resources::ImageException
// for files, StreamException for the undo snapshots, GFXException from the operations).
//
// While it lives, the manager receives the progress that operations report (ReportProgress)
// and passes it to OnProgress. User-interface thread only.
#pragma once

#include "enhance/image_operation.h"
#include "enhance/undo_manager.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <cstdint>
#include <functional>

class QScrollArea;
class QWidget;

namespace folivo::enhance {

enum TSourceKind : std::uint8_t {
    skNone = 0, // nothing opened yet
    skBitmapFile = 1,
    skJpegFile = 2,
    skHostImage = 3, // handed over by the editor
};

enum TViewTool : std::uint8_t { tlScroll = 1, tlCrop = 2 };

struct TSaveOptions {
    bool IsJpeg = true;
    int Quality = 75; // 0 to 100
};

class TImageView;

class TImageManager {
public:
    // scrollBox: the window's scroll box, which gets the view as its widget. programFolder:
    // where temps/ for the undo files is looked for (the application's folder when empty);
    // undo: where the undo list is kept (see TUndoManager).
    explicit TImageManager(QScrollArea* scrollBox, const QString& programFolder = {},
                           TUndoStorage undo = TUndoStorage::usFiles);
    ~TImageManager();
    TImageManager(const TImageManager&) = delete;
    TImageManager& operator=(const TImageManager&) = delete;

    // Reads a bitmap (skBitmapFile) or JPEG (skJpegFile) file and makes it the "Original".
    // A file that cannot be read raises and leaves everything as it was.
    void LoadFile(const QString& fileName, TSourceKind kind);
    // Makes a copy of bitmap the "Original".
    void TakeBitmap(const QImage& bitmap, TSourceKind kind);
    // Shows bitmap as the working picture.
    void Show(const QImage& bitmap);
    // Writes the working picture: JPEG at options.Quality, or a 24-bit bitmap file. The old
    // file stays until the new one is complete.
    void Save(const QString& fileName, const TSaveOptions& options) const;
    // Empties the undo list (deleting its files) and the pictures, hides the view.
    void Clear();
    bool IsEmpty() const { return m_working.isNull(); }

    bool CanUndo() const { return m_undo.CanUndo(); }
    bool CanRedo() const { return m_undo.CanRedo(); }
    QString UndoName() const { return m_undo.UndoName(); }
    QString RedoName() const { return m_undo.RedoName(); }
    // Show the previous / next entry; a snapshot that cannot be read raises and changes
    // nothing.
    void Undo();
    void Redo();

    // Runs operation over the working picture (see TImageOperation); true when it produced
    // a result. Progress ends at 0, 0, 0 in every case.
    bool RunOperation(const TImageOperation& operation, QWidget* owner);
    bool RunOperation(TOperationKind kind, QWidget* owner) {
        return RunOperation(ImageOperation(kind), owner);
    }

    void SelectTool(TViewTool tool);
    TViewTool Tool() const { return m_tool; }
    TSourceKind SourceKind() const { return m_sourceKind; }
    const QImage& WorkingImage() const { return m_working; }
    const QImage& ViewImage() const { return m_viewImage; }
    QWidget* View() const;
    // The marked rectangle (left, top, right, bottom as QRect(QPoint, QPoint) would not
    // hold them: right and bottom are exclusive here).
    struct TCropRect {
        int Left = 0, Top = 0, Right = 0, Bottom = 0;
    };
    TCropRect CropRect() const { return m_crop; }
    TBitmapUndoManager& UndoList() { return m_undo; }

    std::function<void()> OnChange;
    TProgressCallback OnProgress;

    // The view's mouse, in view coordinates (the left button only).
    void MouseDown(QPoint position);
    void MouseMove(QPoint position, bool leftHeld);
    void MouseUp();

private:
    bool ClipCrop(TCropRect& rect) const;
    void InvertCrop(const TCropRect& rect);

    QScrollArea* m_scrollBox;
    TImageView* m_view;
    QImage m_working;
    QImage m_viewImage;
    TSourceKind m_sourceKind = skNone;
    TViewTool m_tool = TViewTool(0);
    bool m_scrollDragging = false;
    QPoint m_scrollStart;
    bool m_cropDragging = false;
    TCropRect m_crop;
    TBitmapUndoManager m_undo;
    TProgressCallback m_progress;
};

} // namespace folivo::enhance
