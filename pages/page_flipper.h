// The page-turn animation. The flipper lies over the page views and is hidden except
// during a turn. The album manager drives it step by step and rebinds the page views
// between the steps:
//
//   hidden --Prepare*--> over one page, showing its old picture
//          --Target*---> new picture rendered (edges repainted)
//          --phase-----> frames drawn, each followed by a sleep; ends on the new picture
//          --Prepare*--> over the other page ... --EndFlip--> hidden
//
// Each frame squeezes one page picture toward or away from the spine with a one-pixel
// black fold line. The pictures are rendered once per phase at the screen's device pixel
// ratio; a frame only stretches, copies and draws a line, then sleeps 50 ms plus the time
// the frame took. The animation blocks the user-interface thread, as a turn should: input
// is handled after it.
#pragma once

#include "album/album_collaborators.h"

#include <QImage>
#include <QWidget>
#include <functional>
#include <vector>

namespace folivo::pages {

class TPhotoPage;

// The animation step for a page w pixels wide: 0.37 w rounded half to even, at least 1.
int FlipStep(int width);

class TCustomPageFlipper : public QWidget, public folivo::album::IPageFlipper {
    Q_OBJECT
public:
    explicit TCustomPageFlipper(QWidget* parent);
};

class TPageFlipper2 : public TCustomPageFlipper {
    Q_OBJECT
public:
    explicit TPageFlipper2(QWidget* parent);

    void PrepareRight(folivo::album::IPageView* view) override;
    void TargetRight(folivo::album::IPageView* view, bool repaint) override;
    void PrepareLeft(folivo::album::IPageView* view) override;
    void TargetLeft(folivo::album::IPageView* view, bool repaint) override;
    void FoldRightForward() override;
    void UnfoldLeftForward() override;
    void FoldLeftBackward() override;
    void UnfoldRightBackward() override;
    void EndFlip() override;

    const QImage& OldPicture() const { return m_old; }
    const QImage& NewPicture() const { return m_new; }
    const QRect& PageRect() const { return m_pageRect; }
    // Fold positions of the frames of the last phase, in order.
    const std::vector<int>& FramePositions() const { return m_positions; }

    // Sleeps between frames; tests replace it (the default is QThread::msleep).
    std::function<void(int milliseconds)> Sleep;
    // Called with every frame as drawn (after the final picture too, with position -1).
    std::function<void(const QImage& frame, int position)> OnFrame;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    enum class TPhase {
        FoldRightForward,
        UnfoldLeftForward,
        FoldLeftBackward,
        UnfoldRightBackward
    };
    void Prepare(folivo::album::IPageView* view);
    void Target(folivo::album::IPageView* view, bool repaint, bool right);
    void RunPhase(TPhase phase);
    void DrawFrame(TPhase phase, int position);
    void ShowFrame(int position);
    qreal PictureRatio() const;

    QImage m_old;
    QImage m_new;
    QImage m_frame; // what the flipper shows; at device resolution
    QRect m_pageRect;
    std::vector<int> m_positions;
};

} // namespace folivo::pages
