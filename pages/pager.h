// The page-edge controls of the book view: the stacked edges of the leaves already turned
// (left) and still to come (right), drawn in a 16-pixel strip around the outer side and the
// foot of their page. A click turns to the previous (left) or next (right) spread.
//
// A pagger lies under its page view (it is larger) and stays hidden until its page view is
// bound. It follows the page view through OnPageInfo. Ownership: the page container owns
// both; the attached page view is not owned.
#pragma once

#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <memory>

namespace folivo::lang {
class TxlmObject;
}

namespace folivo::pages {

class TPhotoPage;

// Edge counts for a page index a, page count c and visibility (PageInfo's rule).
struct TEdgeCounts {
    int Turned = 0;
    int Total = 0;
};
TEdgeCounts ComputeEdgeCounts(int pageIndex, int pageCount);

class TPagger : public QWidget {
    Q_OBJECT
public:
    explicit TPagger(QWidget* parent);
    ~TPagger() override;

    // Follows page's OnPageInfo from now on (nullptr detaches).
    void Attach(TPhotoPage* page);
    TPhotoPage* Page() const { return m_page; }
    void PageInfo(TPhotoPage* sender, int pageIndex, bool visible, int pageCount);
    void SetPopup(QMenu* menu) { m_popup = menu; }

    int TurnedEdges() const { return m_turned; }
    int TotalEdges() const { return m_total; }

    // Draws the outline and edges for a page of pageRect's size.
    virtual void DrawEdges(QPainter& painter, const QRect& pageRect) = 0;
    virtual void UpdateHint() = 0;

protected:
    // Turns the page the pagger stands for.
    virtual void Flip() = 0;
    folivo::lang::TxlmObject& Xlm() { return *m_xlm; }

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    int m_turned = 0;
    int m_total = 0;

private:
    TPhotoPage* m_page = nullptr;
    QPointer<QMenu> m_popup;
    std::unique_ptr<folivo::lang::TxlmObject> m_xlm;
    bool m_pressed = false;
};

class TLeftPagger : public TPagger {
    Q_OBJECT
public:
    explicit TLeftPagger(QWidget* parent);
    void DrawEdges(QPainter& painter, const QRect& pageRect) override;
    void UpdateHint() override;

protected:
    void Flip() override;
};

class TRightPagger : public TPagger {
    Q_OBJECT
public:
    explicit TRightPagger(QWidget* parent);
    void DrawEdges(QPainter& painter, const QRect& pageRect) override;
    void UpdateHint() override;

protected:
    void Flip() override;
};

} // namespace folivo::pages
