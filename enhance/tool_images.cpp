/*
 * Supplies toolbar icons that are painted on demand instead of loaded from image files. ToolImage
 * wraps an index in an icon engine; when the icon is needed, the engine scales the painter so that
 * a 16 x 16 box fills the target, and Draw paints the shapes for that index. The drawing helpers
 * change pen, brush and even the transform without restoring them, and rely on the engine's paint
 * to save and restore the painter around them.
 */
#include "enhance/tool_images.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace folivo::enhance {

namespace {

const QColor kInk(40, 48, 64);
const QColor kBlue(52, 101, 164);
const QColor kFolder(233, 185, 80);
const QColor kRed(204, 60, 50);

// An arrow head at tip pointing along (dx, dy).
void ArrowHead(QPainter& p, QPointF tip, QPointF direction, const QColor& colour) {
    // direction should have a length of about 1, since it is scaled straight into a head 3.5 long
    // and 5 wide. Tip (15, 8) with direction (1, 0) gives the back corners (11.5, 10.5) and (11.5,
    // 5.5).
    const QPointF back(-direction.x() * 3.5, -direction.y() * 3.5);
    const QPointF side(-direction.y() * 2.5, direction.x() * 2.5);
    p.setBrush(colour);
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF{tip, tip + back + side, tip + back - side});
}

// Shared by the save and save as images; the latter draws its pen over it.
void Floppy(QPainter& p) {
    p.setPen(QPen(kInk, 0.8));
    p.setBrush(kBlue);
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1, 1);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4, 2, 8, 5));
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRectF(4.5, 10, 7, 4.5));
}

void CurvedArrow(QPainter& p, bool right) {
    if (right) {
        // Together these two calls mirror the box, mapping x to 16 - x, so the path's start (4, 7)
        // appears at (12, 7). The arrow head is mirrored too, because the transform stays in
        // force.
        p.translate(16, 0);
        p.scale(-1, 1);
    }
    QPainterPath path;
    path.moveTo(4, 7);
    path.cubicTo(6, 2.5, 13, 3, 13.5, 9);
    path.cubicTo(13.5, 12, 11, 14, 8, 14);
    p.setPen(QPen(kBlue, 2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    ArrowHead(p, QPointF(2.5, 9.5), QPointF(-0.5, 0.85), kBlue);
}

// Draws image index in a 16 x 16 box.
void Draw(QPainter& p, int index) {
    switch (index) {
    case 0: { // open: a folder
        p.setPen(QPen(kInk, 0.8));
        p.setBrush(kFolder.darker(115));
        p.drawPolygon(
            QPolygonF{{1.5, 3}, {6, 3}, {7.5, 4.5}, {13.5, 4.5}, {13.5, 13.5}, {1.5, 13.5}});
        // The front is painted after the darker back so that it covers the back's lower part.
        p.setBrush(kFolder);
        p.drawPolygon(QPolygonF{{3.5, 7}, {15, 7}, {13.5, 13.5}, {1.5, 13.5}});
        break;
    }
    case 1:
        Floppy(p);
        break;
    case 2: // save as: the disk and a pen
        Floppy(p);
        p.setPen(QPen(kRed, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8.5, 14.5), QPointF(15, 8));
        break;
    case 3: { // exit: a door and an arrow out
        p.setPen(QPen(kInk, 0.8));
        p.setBrush(QColor(170, 120, 70));
        p.drawRect(QRectF(2, 1.5, 7, 13));
        p.setPen(QPen(kRed, 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(7, 8), QPointF(12.5, 8));
        ArrowHead(p, QPointF(15, 8), QPointF(1, 0), kRed);
        break;
    }
    case 4:
        CurvedArrow(p, false);
        break;
    case 5:
        CurvedArrow(p, true);
        break;
    case 6: { // resize: a frame and a diagonal double arrow
        p.setPen(QPen(kInk, 0.8, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setPen(QPen(kBlue, 1.6));
        // The line ends inside the two heads, whose tips lie further out at (13, 3) and (3, 13),
        // so no gap shows between them.
        p.drawLine(QPointF(5, 11), QPointF(11, 5));
        ArrowHead(p, QPointF(13, 3), QPointF(0.707, -0.707), kBlue);
        ArrowHead(p, QPointF(3, 13), QPointF(-0.707, 0.707), kBlue);
        break;
    }
    case 7: { // rotate: a circular arrow
        p.setPen(QPen(kBlue, 2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // This arc starts at the top, runs through left and bottom and ends at the right; the
        // head's base sits at x = 11.5 - 3.5 = 8, right on the arc's start.
        p.drawArc(QRectF(2.5, 2.5, 11, 11), 90 * 16, 270 * 16);
        ArrowHead(p, QPointF(11.5, 2.5), QPointF(1, 0), kBlue);
        break;
    }
    case 8: { // flip: two mirrored triangles about an axis
        p.setPen(QPen(kInk, 0.8, Qt::DashLine));
        p.drawLine(QPointF(8, 1), QPointF(8, 15));
        p.setPen(QPen(kInk, 0.8));
        p.setBrush(kBlue);
        p.drawPolygon(QPolygonF{{6.5, 3}, {6.5, 13}, {1.5, 13}});
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF{{9.5, 3}, {9.5, 13}, {14.5, 13}});
        break;
    }
    case 9: { // scroll tool: arrows to four sides
        p.setPen(QPen(kInk, 1.4));
        // Both lines must come before the heads: ArrowHead leaves the painter without a pen, and
        // lines drawn after it would not show.
        p.drawLine(QPointF(8, 3), QPointF(8, 13));
        p.drawLine(QPointF(3, 8), QPointF(13, 8));
        ArrowHead(p, QPointF(8, 0.8), QPointF(0, -1), kInk);
        ArrowHead(p, QPointF(8, 15.2), QPointF(0, 1), kInk);
        ArrowHead(p, QPointF(0.8, 8), QPointF(-1, 0), kInk);
        ArrowHead(p, QPointF(15.2, 8), QPointF(1, 0), kInk);
        break;
    }
    case 10: { // crop tool: two crossing corner marks
        p.setPen(QPen(kInk, 1.6, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF{{4, 1}, {4, 12}, {15, 12}});
        p.drawPolyline(QPolygonF{{1, 4}, {12, 4}, {12, 15}});
        break;
    }
    default:
        break;
    }
}

class TToolImageEngine : public QIconEngine {
public:
    explicit TToolImageEngine(int index) : m_index(index) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        // Keeps the scaling, mirroring, pens and opacity set below from leaking into the caller's
        // painter.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(rect.topLeft());
        // Each axis is scaled on its own: a 32 x 32 rect doubles everything, while a rect that is
        // not square stretches the image.
        painter->scale(rect.width() / 16.0, rect.height() / 16.0);
        // Only the disabled mode looks different; active and selected icons are drawn like normal
        // ones.
        if (mode == QIcon::Disabled)
            painter->setOpacity(0.35);
        Draw(*painter, m_index);
        painter->restore();
    }

    // size is in the screen's pixels: QIcon asks for the device size on HiDPI screens and
    // sets the pixmap's device pixel ratio itself, so every pixel is drawn, never scaled up.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pixmap(size);
        // A new pixmap has undefined content, so it is cleared before shapes that leave much of
        // the box uncovered are drawn.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    // The index is the engine's whole state, so a new engine with the same index is a full copy.
    // The caller owns it.
    QIconEngine* clone() const override { return new TToolImageEngine(m_index); }
    QString key() const override { return QStringLiteral("TToolImageEngine"); }

private:
    int m_index;
};

} // namespace

QIcon ToolImage(int index) {
    if (index < 0 || index >= kToolImageCount)
        return {};
    // The icon takes ownership of the engine and deletes it.
    return QIcon(new TToolImageEngine(index));
}

} // namespace folivo::enhance
