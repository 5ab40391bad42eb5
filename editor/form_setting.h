// Remembers the main window's position and maximised state in the editor's config.ini,
// under a section named after the window ("frmMain").
#pragma once

#include <QObject>
#include <QRect>
#include <QString>

class QWidget;

namespace folivo::editor {

class TFormSetting : public QObject {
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
    // Stretches the (maximised) window over area by hand, for where nothing maximises it (no
    // window manager). The remembered normal position stays what un-maximising returns to
    // and what is stored.
    void StretchOver(const QRect& area);
    void Store() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_form;
    QString m_configFile;
    bool m_maximized = true;
    QRect m_normal;           // the normal position read at start
    bool m_stretched = false; // StretchOver set the geometry by hand
};

} // namespace folivo::editor
