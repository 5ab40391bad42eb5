// Remembers the main window's position and maximised state in the editor's config.ini,
// under a section named after the window ("frmMain").
#pragma once

#include <QString>

class QWidget;

namespace folivo::editor {

class TFormSetting {
public:
    // Restores the position: Left/Top/Width/Height (100, 100, 600, 400) and Maximized
    // (default true, so the first start opens maximised).
    TFormSetting(QWidget* form, QString configFile);
    // Stores it: only Maximized=1 while maximised (the last normal position stays), else
    // Maximized=0 and the four values. Write errors are ignored.
    ~TFormSetting();
    TFormSetting(const TFormSetting&) = delete;
    TFormSetting& operator=(const TFormSetting&) = delete;

    // Whether the restored state asks for a maximised window (applied when shown).
    bool Maximized() const { return m_maximized; }
    void Store() const;

private:
    QWidget* m_form;
    QString m_configFile;
    bool m_maximized = true;
};

} // namespace folivo::editor
