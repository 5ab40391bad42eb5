/*
 * Loads the built-in pictures and cursors from the compiled-in resources on first request and
 * keeps each in a function-local static, so later calls return cheap shared copies.
 */
#include "pages/page_resources.h"

#include <QPixmap>
#include <mutex>

// Stays outside the namespaces because Q_INIT_RESOURCE declares an external function and does not
// work inside one.
static void InitPagesResources() {
    Q_INIT_RESOURCE(pages);
}

namespace folivo::pages {

namespace {
// name: the picture's path below ":/folivo/" ("pages/background").
QImage LoadResource(const QString& name) {
    static std::once_flag once;
    std::call_once(once, InitPagesResources);
    QImage image(QStringLiteral(":/folivo/") + name);
    if (image.isNull()) {
        // Never happens in a good build; a plain grey picture keeps the views drawing.
        image = QImage(16, 16, QImage::Format_RGB888);
        image.fill(QColor(96, 96, 96));
    }
    return image;
}
} // namespace

QImage BackgroundPicture() {
    static const QImage picture =
        LoadResource(QStringLiteral("pages/background")).convertToFormat(QImage::Format_RGB888);
    return picture;
}

QImage MediaIconPicture() {
    static const QImage picture = LoadResource(QStringLiteral("pages/MediaIcon"));
    return picture;
}

QCursor HandPointCursor() {
    // The hot spot (11, 1) lies near the picture's top edge, so that point decides what is
    // clicked.
    static const QCursor cursor(QPixmap::fromImage(LoadResource(QStringLiteral("pages/select"))),
                                11, 1);
    return cursor;
}

QCursor HandCursor() {
    static const QCursor cursor(QPixmap::fromImage(LoadResource(QStringLiteral("pages/hand"))), 15,
                                15);
    return cursor;
}

} // namespace folivo::pages
