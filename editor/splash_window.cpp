/*
 * Paints the splash picture in code, so no image file is needed, and builds the start window from
 * that picture and a progress label. The constructor only lays out and places the window; showing
 * it and changing the text through Label() are left to the caller.
 */
#include "editor/splash_window.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>

namespace folivo::editor {
namespace {

QPixmap SplashPicture() {
    QPixmap picture(420, 240);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 420, 240);
    gradient.setColorAt(0, QColor(38, 70, 110));
    gradient.setColorAt(1, QColor(120, 160, 200));
    painter.fillRect(picture.rect(), gradient);
    // An open book.
    painter.setPen(QPen(QColor(60, 40, 20), 2));
    painter.setBrush(QColor(250, 245, 230));
    // Two pages of 140 by 110 that meet at x = 200 (60 + 140), where their outlines form the
    // spine.
    painter.drawRect(60, 60, 140, 110);
    painter.drawRect(200, 60, 140, 110);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPointSize(28);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 170, 420, 50), Qt::AlignCenter, QStringLiteral("Folivo"));
    return picture;
}

} // namespace

TfrmSplash::TfrmSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmSplash"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    auto* picture = new QLabel(this);
    picture->setPixmap(SplashPicture());
    layout->addWidget(picture);
    m_label = new QLabel(QStringLiteral("Loading..."), this);
    m_label->setObjectName(QStringLiteral("lblProgress"));
    m_label->setStyleSheet(QStringLiteral("font-weight: bold; color: grey; padding-left: 6px;"));
    layout->addWidget(m_label);
    adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // Relies on adjustSize having set the final size. A 420 by 270 window has its own centre
        // at (209, 134), so a screen centre of (960, 540) puts its corner at (751, 406).
        move(screen->availableGeometry().center() - rect().center());
    }
}

} // namespace folivo::editor
