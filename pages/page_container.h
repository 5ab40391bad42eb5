// TPageContainer: the book view. Shows the open album as two facing page views on a tiled
// backdrop, with the page-edge controls around them and the flipper above them.
//
// Children, bottom to top: link label (the product's web address, top right), left pagger,
// right pagger, left page, right page, flipper, image viewer button.
//
// The main window creates the container, hands LeftPage(), RightPage() and Flipper() to
// the album manager, sets the popup menus and points the album properties'
// OnBackgroundImageChange at SetBackground. The container owns all its children; before it
// goes, the owner sets the album manager's views and flipper back to nullptr (the manager
// holds them without owning them).
#pragma once

#include <QImage>
#include <QWidget>

class QMenu;

namespace folivo::pages {

class TPhotoPage;
class TLeftPagger;
class TRightPagger;
class TPageFlipper2;
class TImageViewer;
class TLinkLabel;

// The book layout for a client rectangle: page views, paggers.
struct TBookLayout {
    QRect LeftPage;
    QRect RightPage;
    QRect LeftPagger;
    QRect RightPagger;
};
TBookLayout ComputeBookLayout(const QRect& client);

class TPageContainer : public QWidget {
    Q_OBJECT
public:
    explicit TPageContainer(QWidget* parent);
    ~TPageContainer() override;

    TPhotoPage* LeftPage() const { return m_leftPage; }
    TPhotoPage* RightPage() const { return m_rightPage; }
    TPageFlipper2* Flipper() const { return m_flipper; }
    TLeftPagger* LeftPagger() const { return m_leftPagger; }
    TRightPagger* RightPagger() const { return m_rightPagger; }
    TImageViewer* ImageViewer() const { return m_viewer; }
    TLinkLabel* HomePageLink() const { return m_link; }

    void SetPagePopup(QMenu* menu);
    void SetItemPopup(QMenu* menu);
    void SetPaggerPopup(QMenu* menu);
    void SetViewerPopup(QMenu* menu);

    // The backdrop tile from a picture file; an empty name or any failure gives the built-in
    // "background" tile.
    void SetBackground(const QString& fileName);
    const QImage& BackgroundTile() const { return m_tile; }

    // Places the page views and paggers for the current size.
    void LayoutPages();
    // The tiled backdrop of this container inside rect, copied into bitmap at (0, 0); the
    // bitmap keeps its size (and device pixel ratio).
    void PaintBackgroundTo(QImage& bitmap, const QRect& rect) const;

    // The book as shown: backdrop, edges, pages (used by folivo-cli render and tests).
    QImage RenderToImage();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PaintTiles(QPainter& painter, const QRect& area, const QPoint& offset) const;

    QImage m_tile;
    TLinkLabel* m_link;
    TLeftPagger* m_leftPagger;
    TRightPagger* m_rightPagger;
    TPhotoPage* m_leftPage;
    TPhotoPage* m_rightPage;
    TPageFlipper2* m_flipper;
    TImageViewer* m_viewer;
};

} // namespace folivo::pages
