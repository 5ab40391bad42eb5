#include "enhance/image_operation.h"

#include "enhance/dib.h"
#include "lang/xlm_system.h"

namespace folivo::enhance {

namespace {

const TProgressCallback* g_receiver = nullptr;

// The dialogs and algorithms of the four operations plug in here; until then each one
// reports plainly that it cannot run, and the picture and undo list stay as they are.
TOperationRun NotAvailable(const QString& name) {
    return [name](QWidget*, const QImage&, const TProgressCallback&) -> std::optional<QImage> {
        throw GFXException(lang::XlmFormat(
            QStringLiteral("TImageManager"), QStringLiteral("OperationNotAvailable"),
            QStringLiteral("\"%s\" is not available in this version of Pixmend."), {name}));
    };
}

} // namespace

TImageOperation ImageOperation(TOperationKind kind) {
    switch (kind) {
    case TOperationKind::okResize:
        return {QStringLiteral("Resize"), NotAvailable(QStringLiteral("Resize"))};
    case TOperationKind::okRotate:
        return {QStringLiteral("Rotate"), NotAvailable(QStringLiteral("Rotate"))};
    case TOperationKind::okFlip:
        return {QStringLiteral("Flip"), NotAvailable(QStringLiteral("Flip"))};
    case TOperationKind::okDeformation:
        return {QStringLiteral("Deformation"), NotAvailable(QStringLiteral("Deformation"))};
    }
    return {};
}

QString PictureSizeError(qint64 width, qint64 height) {
    if (width >= 1 && height >= 1 && width <= kMaxPicturePixels / height)
        return {};
    return lang::XlmFormat(
        QStringLiteral("TImageManager"), QStringLiteral("BadPictureSize"),
        QStringLiteral("A picture of %d x %d pixels cannot be made: width and height must be at "
                       "least 1 and the picture at most 200 megapixels."),
        {width, height});
}

void ReportProgress(int minimum, int maximum, int position) {
    if (g_receiver != nullptr && *g_receiver)
        (*g_receiver)(minimum, maximum, position);
}

void RegisterProgressReceiver(const TProgressCallback* receiver) {
    g_receiver = receiver;
}

void UnregisterProgressReceiver(const TProgressCallback* receiver) {
    if (g_receiver == receiver)
        g_receiver = nullptr;
}

} // namespace folivo::enhance
