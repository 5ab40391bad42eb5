/*
 * Carries a window's geometry and maximised state from one run to the next through an ini file.
 * The constructor applies the stored values and installs an event filter; the destructor writes
 * the current ones back. StretchOver and the filter work as a pair: one covers an area by hand,
 * the other puts the normal position back once the window leaves the maximised state.
 */
#include "editor/form_setting.h"

#include "resources/ini_file.h"

#include <QEvent>
#include <QWidget>

namespace folivo::editor {

TFormSetting::TFormSetting(QWidget* form, QString configFile)
    : m_form(form), m_configFile(std::move(configFile)) {
    const resources::TIniFile ini(m_configFile);
    const QString section = m_form->objectName();
    const int left = ini.IntValue(section, QStringLiteral("Left"), 100);
    const int top = ini.IntValue(section, QStringLiteral("Top"), 100);
    // A hand-edited or damaged file must not make the window vanish or explode.
    const int width = qBound(100, ini.IntValue(section, QStringLiteral("Width"), 600), 20000);
    // A stored height of 5 becomes 100 and 99999 becomes 20000. Left and Top are used as read.
    const int height = qBound(100, ini.IntValue(section, QStringLiteral("Height"), 400), 20000);
    m_form->setGeometry(left, top, width, height);
    // Kept separately because StretchOver overwrites the window's own geometry.
    m_normal = m_form->geometry();
    m_form->installEventFilter(this);
    m_maximized = ini.IntValue(section, QStringLiteral("Maximized"), 1) != 0;
    if (m_maximized)
        m_form->setWindowState(m_form->windowState() | Qt::WindowMaximized);
}

TFormSetting::~TFormSetting() {
    // The window is still read here, so it must outlive this object.
    Store();
}

void TFormSetting::StretchOver(const QRect& area) {
    if (area.isEmpty()) {
        return;
    }
    m_stretched = true;
    m_form->setGeometry(area); // which also ends the maximised state...
    m_form->setWindowState(m_form->windowState() | Qt::WindowMaximized); // ...so restore it
}

bool TFormSetting::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_form && event->type() == QEvent::WindowStateChange && m_stretched &&
        !m_form->isMaximized()) {
        // Cleared first, so one stretch leads to one restore. The queued call copies the rectangle
        // and does not touch this object, which may be gone by then.
        m_stretched = false;
        // After the platform's own restore, which knows only the stretched size.
        QMetaObject::invokeMethod(
            m_form, [form = m_form, normal = m_normal] { form->setGeometry(normal); },
            Qt::QueuedConnection);
    }
    // The event is only observed; the window still handles it.
    return false;
}

void TFormSetting::Store() const {
    // Starts from the file's present contents, so the other settings in it are written back too.
    resources::TIniFile ini(m_configFile);
    const QString section = m_form->objectName();
    if (m_form->isMaximized()) {
        ini.SetValue(section, QStringLiteral("Maximized"), QStringLiteral("1"));
    } else {
        const QRect g = m_form->geometry();
        ini.SetValue(section, QStringLiteral("Left"), QString::number(g.left()));
        ini.SetValue(section, QStringLiteral("Top"), QString::number(g.top()));
        ini.SetValue(section, QStringLiteral("Width"), QString::number(g.width()));
        ini.SetValue(section, QStringLiteral("Height"), QString::number(g.height()));
        ini.SetValue(section, QStringLiteral("Maximized"), QStringLiteral("0"));
    }
    ini.Save(m_configFile);
}

} // namespace folivo::editor
