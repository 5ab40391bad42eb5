// Draws the page widgets' built-in pictures: the book backdrop tile ("background"), the
// media item icon ("MediaIcon") and the program's two cursors ("select", a pointing hand
// for links and page edges, and "hand", an open hand for dragging a picture around). Run once by
// hand when they change; the PNGs are committed:
//   g++ -std=c++20 -fPIC make_art.cpp $(pkg-config --cflags --libs Qt6Gui) -o make_art
//   ./make_art .
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <cmath>

int main(int argc, char** argv) {
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");

    // A warm wood-like tile: vertical grain that wraps at the tile's edges so tiling shows no
    // seams.
    const int size = 128;
    QImage tile(size, size, QImage::Format_RGB888);
    QRandomGenerator rng(20261215);
    double phase[6];
    for (double& p : phase) {
        p = rng.generateDouble() * 6.283;
    }
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double u = 6.283 * x / size;
            const double v = 6.283 * y / size;
            const double grain =
                std::sin(u * 7 + 0.8 * std::sin(v + phase[0]) + phase[1]) * 0.5 +
                std::sin(u * 13 + 0.5 * std::sin(2 * v + phase[2]) + phase[3]) * 0.3 +
                std::sin(u * 3 + v + phase[4]) * 0.2;
            const int noise = int(rng.bounded(9)) - 4;
            const int r = std::clamp(int(92 + 14 * grain) + noise, 0, 255);
            const int g = std::clamp(int(62 + 10 * grain) + noise, 0, 255);
            const int b = std::clamp(int(44 + 7 * grain) + noise, 0, 255);
            tile.setPixelColor(x, y, QColor(r, g, b));
        }
    }
    tile.save(dir + QStringLiteral("/background.png"));

    // A loudspeaker with two sound waves on a light rounded square.
    QImage icon(64, 64, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 70, 120), 2));
    p.setBrush(QColor(225, 235, 250));
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 10, 10);
    QPainterPath speaker;
    speaker.moveTo(14, 26);
    speaker.lineTo(22, 26);
    speaker.lineTo(32, 16);
    speaker.lineTo(32, 48);
    speaker.lineTo(22, 38);
    speaker.lineTo(14, 38);
    speaker.closeSubpath();
    p.setBrush(QColor(40, 70, 120));
    p.drawPath(speaker);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(40, 70, 120), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(28, 22, 14, 20), -50 * 16, 100 * 16);
    p.drawArc(QRectF(28, 14, 24, 36), -50 * 16, 100 * 16);
    p.end();
    icon.save(dir + QStringLiteral("/MediaIcon.png"));

    // Cursors: 32 x 32, white fill with a black outline so they show on any page. The hot
    // spots are in page_resources.cpp (fingertip of "select", palm centre of "hand").
    const auto finger = [](QPainterPath& path, double x, double top, double bottom, double w) {
        path.addRoundedRect(QRectF(x, top, w, bottom - top), w / 2, w / 2);
    };
    // The fingers and palm given, with a thumb moved by shift from its place on the pointing
    // hand.
    const auto drawHand = [](QPainterPath hand, QPointF shift) {
        QImage cursor(32, 32, QImage::Format_ARGB32_Premultiplied);
        cursor.fill(Qt::transparent);
        QPainterPath thumb;
        thumb.moveTo(QPointF(10, 22) + shift);
        thumb.lineTo(QPointF(4.5, 16.5) + shift);
        thumb.cubicTo(QPointF(3, 15) + shift, QPointF(5, 12.5) + shift, QPointF(7, 14) + shift);
        thumb.lineTo(QPointF(11, 17.5) + shift);
        thumb.closeSubpath();
        hand.addPath(thumb);
        hand.setFillRule(Qt::WindingFill);
        QPainter c(&cursor);
        c.setRenderHint(QPainter::Antialiasing);
        c.setPen(QPen(Qt::black, 1.2));
        c.setBrush(Qt::white);
        c.drawPath(hand.simplified());
        return cursor;
    };

    QPainterPath pointing;
    finger(pointing, 9, 1, 18, 5); // index finger, pointing up
    finger(pointing, 13.5, 9, 19, 4.5);
    finger(pointing, 17.5, 10, 20, 4.5);
    finger(pointing, 21.5, 11.5, 21, 4);
    pointing.addRoundedRect(QRectF(9, 14, 16.5, 14), 4, 4); // palm
    QImage select = drawHand(pointing, QPointF(0, 0));
    {
        QPainter c(&select);
        c.setRenderHint(QPainter::Antialiasing);
        c.setPen(QPen(Qt::black, 0.8)); // knuckles of the curled fingers
        c.drawLine(QPointF(14, 14.5), QPointF(14, 17));
        c.drawLine(QPointF(18, 15), QPointF(18, 17.5));
        c.drawLine(QPointF(22, 15.5), QPointF(22, 18));
    }
    select.save(dir + QStringLiteral("/select.png"));

    QPainterPath open;
    finger(open, 7.5, 5, 18, 4);
    finger(open, 12, 2, 17, 4);
    finger(open, 16.5, 2.5, 17, 4);
    finger(open, 21, 5, 18, 4);
    open.addRoundedRect(QRectF(8, 14, 16.5, 13), 5, 5); // palm
    drawHand(open, QPointF(-1, -1)).save(dir + QStringLiteral("/hand.png"));
    return 0;
}
