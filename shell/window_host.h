// The album model's hold on a main window: updates locked while the page views are rebound
// (no flicker), and pending window messages run during long loads (progress repaints).
//
// Threading: user-interface thread only.
#pragma once

#include "album/album_collaborators.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

namespace folivo::shell {

class TWindowHost : public album::IWindowHost {
public:
    explicit TWindowHost(QWidget* window) : m_window(window) {}
    void LockUpdates() override {
        if (m_window != nullptr)
            m_window->setUpdatesEnabled(false);
    }
    void UnlockUpdates() override {
        if (m_window != nullptr)
            m_window->setUpdatesEnabled(true);
    }
    void ProcessPendingMessages() override {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

private:
    QPointer<QWidget> m_window;
};

} // namespace folivo::shell
