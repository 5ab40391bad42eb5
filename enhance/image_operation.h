// The image operations of the enhance window (resize, rotate, flip, deformation) as the
// image manager runs them: each asks its dialog over the working picture and, when the user
// confirms, computes the result into a new picture, reporting progress on the way.
//
// Operations reach the progress display through ReportProgress, so the pixel algorithms need
// no reference to a window; the image manager on screen registers itself as the receiver.
#pragma once

#include <QImage>
#include <QString>
#include <cmath>
#include <functional>
#include <optional>

class QWidget;

namespace folivo::enhance {

// minimum, maximum, position; 0, 0, 0 empties the display.
using TProgressCallback = std::function<void(int minimum, int maximum, int position)>;

// Reports Round(done / total * 100) (ties to even) on a 0..100 scale, only when it changes.
class TPercentProgress {
public:
    TPercentProgress(const TProgressCallback& progress, int total)
        : m_progress(progress), m_total(total) {}
    void At(int done) {
        if (!m_progress || m_total <= 0)
            return;
        const int percent = int(std::nearbyint(double(done) / m_total * 100.0));
        if (percent != m_last) {
            m_last = percent;
            m_progress(0, 100, percent);
        }
    }

private:
    const TProgressCallback& m_progress;
    int m_total;
    int m_last = -1;
};

// Runs the operation's dialog (owner: the enhance window) on source and, on OK, returns the
// result (24 bits per pixel); nothing when the user cancelled. Errors are exceptions
// carrying the user-visible message; source is never changed.
using TOperationRun = std::function<std::optional<QImage>(QWidget* owner, const QImage& source,
                                                          const TProgressCallback& progress)>;

// The largest picture an operation makes. Larger requests (and sizes below 1 x 1) are
// refused before anything is allocated: such a picture would exhaust memory long before the
// user saw it.
constexpr qint64 kMaxPicturePixels = 200'000'000;
// Empty when width x height may be made; otherwise the message that refuses it.
QString PictureSizeError(qint64 width, qint64 height);

enum class TOperationKind { okResize, okRotate, okFlip, okDeformation };

struct TImageOperation {
    QString Name; // the undo entry's description: "Resize", "Rotate", "Flip", "Deformation"
    TOperationRun Run;
};

// The operation of a kind as the window runs it.
TImageOperation ImageOperation(TOperationKind kind);

// Sends progress to the registered receiver, if any.
void ReportProgress(int minimum, int maximum, int position);
// The process-wide receiver: the image manager made last. Unregister clears it only when
// receiver is still the registered one.
void RegisterProgressReceiver(const TProgressCallback* receiver);
void UnregisterProgressReceiver(const TProgressCallback* receiver);

} // namespace folivo::enhance
