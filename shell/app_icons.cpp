#include "shell/app_icons.h"

#include <QPixmap>
#include <mutex>

static void InitShellResources() {
    Q_INIT_RESOURCE(shell);
}

namespace folivo::shell {

namespace {
// name: the picture's name below ":/folivo/icons/" ("app16").
QImage LoadIcon(const QString& name) {
    static std::once_flag once;
    std::call_once(once, InitShellResources);
    QImage image(QStringLiteral(":/folivo/icons/") + name);
    if (image.isNull()) {
        // Never happens in a good build; a plain grey picture keeps the windows drawing.
        image = QImage(16, 16, QImage::Format_RGB888);
        image.fill(QColor(96, 96, 96));
    }
    return image;
}
} // namespace

QIcon ApplicationIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(LoadIcon(QStringLiteral("app%1").arg(size))));
    return icon;
}

QImage AlbumDocumentPicture() {
    return LoadIcon(QStringLiteral("album256"));
}

} // namespace folivo::shell
