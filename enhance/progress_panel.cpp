/*
 * Keeps the range and position in a hidden child QProgressBar, which paintEvent reads back to draw
 * the bar itself through the widget style.
 */
#include "enhance/progress_panel.h"

#include <QPainter>
#include <QProgressBar>
#include <QStyleOptionProgressBar>

namespace folivo::enhance {

TProgressPanel::TProgressPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pnlProgress"));
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("pgbProgress"));
    // An empty range makes paintEvent return early, so the panel starts blank.
    m_bar->setRange(0, 0);
    m_bar->setTextVisible(false);
    m_bar->hide();
}

void TProgressPanel::SetProgress(int minimum, int maximum, int position) {
    // The range goes first because QProgressBar ignores a value outside its current range.
    m_bar->setRange(minimum, maximum);
    m_bar->setValue(position);
    repaint();
}

void TProgressPanel::paintEvent(QPaintEvent*) {
    if (m_bar->maximum() <= m_bar->minimum())
        return; // 0, 0, 0: nothing to show
    QStyleOptionProgressBar option;
    option.initFrom(m_bar);
    option.state |= QStyle::State_Enabled | QStyle::State_Horizontal;
    // A 200 x 20 panel gives a 198 x 18 bar at (1, 1).
    option.rect = QRect(1, 1, width() - 2, height() - 2);
    option.minimum = m_bar->minimum();
    option.maximum = m_bar->maximum();
    option.progress = m_bar->value();
    option.textVisible = false;
    QPainter painter(this);
    style()->drawControl(QStyle::CE_ProgressBar, &option, &painter, m_bar);
}

} // namespace folivo::enhance
