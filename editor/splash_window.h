// TfrmSplash: the window the editor shows while it starts.
#pragma once

#include <QLabel>
#include <QWidget>

namespace folivo::editor {

// Borderless, on top, centred; one bold grey label under the picture.
class TfrmSplash : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSplash(QWidget* parent = nullptr);
    QLabel* Label() const { return m_label; }

private:
    QLabel* m_label;
};

} // namespace folivo::editor
