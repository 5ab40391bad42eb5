// Common frame of the editor's modal dialogs: fixed size, centred over the window that
// opened it (or the application's active window), "OK" as the default button and "Cancel"
// on Escape, and a language controller over the whole form.
//
// A form builds its controls in its constructor and calls FinishForm() last, which creates
// the controller (section: the form's class name) and registers it. OK runs CanAccept()
// first; a form that refuses stays open.
#pragma once

#include "lang/xlm_messages.h"

#include <QDialog>
#include <QVariantList>
#include <functional>

class QBoxLayout;
class QPushButton;
class QTabWidget;
class QWidget;

namespace folivo::lang {
class TxlmController;
}

namespace folivo::shell {

class TDialogForm : public QDialog {
    Q_OBJECT
public:
    explicit TDialogForm(QWidget* parent);

    QPushButton* OkButton() const { return m_btnOk; }
    QPushButton* CancelButton() const { return m_btnCancel; }
    lang::TxlmController* Xlm() const { return m_xlm; }

    // A message of this form's language section.
    QString Message(const QString& identifier, const QString& text) const;
    QString FormatMessage(const QString& identifier, const QString& format,
                          const QVariantList& args) const;
    // The same for a registered message (XLM_MSG under the form's class name).
    QString Message(const lang::TxlmMessageId& message) const {
        return Message(message.Identifier, message.Text);
    }
    QString FormatMessage(const lang::TxlmMessageId& message, const QVariantList& args) const {
        return FormatMessage(message.Identifier, message.Text, args);
    }

protected:
    // The "OK" / "Cancel" row, right-aligned, appended to layout. Without a cancel button
    // the single button is still the default one and named btnOk.
    void AddButtonRow(QBoxLayout* layout, bool withCancel = true);
    // A tab page whose caption the language controller translates (object name tshN); a
    // new plain page when page is nullptr.
    QWidget* AddTab(QTabWidget* tabs, const QString& objectName, const QString& caption,
                    QWidget* page = nullptr);
    // Creates the language controller; call last in the constructor.
    void FinishForm();
    // Texts the form makes itself (formatted messages, column titles): show runs now and
    // again after every language change. Call after FinishForm().
    void KeepTranslated(std::function<void()> show);
    // Checks the entries when OK is pressed; false keeps the form open.
    virtual bool CanAccept() { return true; }

    void showEvent(QShowEvent* event) override;

private:
    void OkClicked();
    void TranslateTabs();

    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnCancel = nullptr;
    lang::TxlmController* m_xlm = nullptr;
    bool m_centred = false;
};

} // namespace folivo::shell
