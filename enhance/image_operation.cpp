/*
 * Joins each image operation's dialog to its pixel work and holds the one progress receiver of the
 * process. The four Run functions share a shape: fill a request from the source, let the dialog
 * edit it, return nothing on cancel, otherwise compute a new picture. ImageOperation pairs such a
 * function with its undo name, ready for the image manager to run.
 */
#include "enhance/image_operation.h"

#include "enhance/deformation_dialog.h"
#include "enhance/flip_dialog.h"
#include "enhance/image_effects.h"
#include "enhance/pixel_access.h"
#include "enhance/resample.h"
#include "enhance/resize_dialog.h"
#include "enhance/rotate_dialog.h"
#include "lang/xlm_system.h"

namespace folivo::enhance {

namespace {

// Borrowed, not owned: the callback must live until it is unregistered or replaced. There is no
// lock, so use it from one thread.
const TProgressCallback* g_receiver = nullptr;

// Each operation: its dialog over the working picture, then the work on the whole picture.
std::optional<QImage> RunResize(QWidget* owner, const QImage& source,
                                const TProgressCallback& progress) {
    // Mitchell every time: the last choice is not remembered.
    TResizeRequest request{source.width(), source.height(), rfMitchell};
    if (!TResizeForm::Execute(owner, request))
        return std::nullopt;
    return Resampler(source, request.Width, request.Height, FilterKernel(request.Filter),
                     kResizeSupport, progress);
}

std::optional<QImage> RunRotate(QWidget* owner, const QImage& source,
                                const TProgressCallback& progress) {
    TRotateRequest request;
    request.Source = source;
    // Whole-number halves: a 201 x 101 picture starts with the centre at 100, 50.
    request.CenterX = source.width() / 2;
    request.CenterY = source.height() / 2;
    if (!TRotateForm::Execute(owner, request))
        return std::nullopt;
    // Rotate gets a local QImage instead of the caller's source; both share their pixels until one
    // is written.
    QImage picture = source;
    QImage result;
    // The centre goes in as Y first, then X.
    Rotate(picture, result, request.Angle, progress, request.Colour, request.Enlarge,
           request.CenterY, request.CenterX);
    return result;
}

std::optional<QImage> RunFlip(QWidget* owner, const QImage& source,
                              const TProgressCallback& progress) {
    TFlipRequest request{source};
    if (!TFlipForm::Execute(owner, request))
        return std::nullopt;
    return ApplyFlip(request, source, progress);
}

std::optional<QImage> RunDeformation(QWidget* owner, const QImage& source,
                                     const TProgressCallback& progress) {
    TDeformationRequest request;
    request.Source = source;
    if (!TDeformationForm::Execute(owner, request))
        return std::nullopt;
    return ApplyDeformation(request, source, progress);
}

} // namespace

TImageOperation ImageOperation(TOperationKind kind) {
    switch (kind) {
    case TOperationKind::okResize:
        return {QStringLiteral("Resize"), RunResize};
    case TOperationKind::okRotate:
        return {QStringLiteral("Rotate"), RunRotate};
    case TOperationKind::okFlip:
        return {QStringLiteral("Flip"), RunFlip};
    case TOperationKind::okDeformation:
        return {QStringLiteral("Deformation"), RunDeformation};
    }
    // A value outside the enum gives an empty Run, and calling that throws std::bad_function_call.
    return {};
}

QString PictureSizeError(qint64 width, qint64 height) {
    // Dividing the limit avoids a product that could overflow, and height is tested before it
    // divides. At height 10000 the widest picture is 200,000,000 / 10000 = 20000; 20001 is
    // refused.
    if (width >= 1 && height >= 1 && width <= kMaxPicturePixels / height)
        return {};
    return lang::XlmFormat(
        QStringLiteral("TImageManager"), QStringLiteral("BadPictureSize"),
        QStringLiteral("A picture of %d x %d pixels cannot be made: width and height must be at "
                       "least 1 and the picture at most 200 megapixels."),
        {width, height});
}

void ReportProgress(int minimum, int maximum, int position) {
    // The function is tested as well as the pointer, because calling an empty std::function
    // throws.
    if (g_receiver != nullptr && *g_receiver)
        (*g_receiver)(minimum, maximum, position);
}

void RegisterProgressReceiver(const TProgressCallback* receiver) {
    g_receiver = receiver;
}

void UnregisterProgressReceiver(const TProgressCallback* receiver) {
    // With A registered and then B, removing A leaves B in place; removing B leaves no receiver,
    // and A does not come back.
    if (g_receiver == receiver)
        g_receiver = nullptr;
}

} // namespace folivo::enhance
