// TLinkLabel: a label that behaves like a hyperlink. Navy at rest; underlined, blue while the
// mouse is over it and maroon while the left button is held; a 100 ms timer notices when the
// mouse has left and puts it back to rest. The owner decides what a click opens: the book
// view's link and the player's about box use it.
#pragma once

#include <QLabel>
#include <functional>

class QTimer;

namespace folivo::pages {

class TLinkLabel : public QLabel {
    Q_OBJECT
public:
    static constexpr QRgb kNavy = 0xFF000080;
    static constexpr QRgb kBlue = 0xFF0000FF;
    static constexpr QRgb kMaroon = 0xFF800000;

    explicit TLinkLabel(QWidget* parent);

    std::function<void()> OnClick;
    QColor TextColor() const;
    bool Underlined() const;
    QTimer* Timer() const { return m_timer; }
    // The timer's check: back to rest when the cursor (in this label's coordinates) is out.
    void CheckCursor(QPoint local);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void SetLook(QRgb color, bool underline);
    QTimer* m_timer;
};

} // namespace folivo::pages
