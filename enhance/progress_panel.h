// The progress panel of the enhance window's status bar: a progress bar that is never shown
// on its own but painted into the panel, 1 pixel in from its edges, while an operation runs.
// SetProgress repaints at once, without running other events, so the bar moves while an
// operation holds the user-interface thread. 0, 0, 0 leaves the panel empty.
#pragma once

#include <QWidget>

class QProgressBar;

namespace folivo::enhance {

class TProgressPanel : public QWidget {
public:
    explicit TProgressPanel(QWidget* parent);

    void SetProgress(int minimum, int maximum, int position);
    // The bar that is painted; hidden.
    QProgressBar* Bar() const { return m_bar; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QProgressBar* m_bar;
};

} // namespace folivo::enhance
