// "Text Properties...": the note's text in a memo shown in the note's font and background
// colour, the font, font colour and background colour, "Transparent", "Auto WordWrap" and
// the link tab. Escape in the memo cancels the form like Escape anywhere else.
#pragma once

#include "album/album_collaborators.h"
#include "shell/dialog_form.h"

#include <QColor>
#include <QFont>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

namespace folivo::editor {

class TLinkTab;

// The model's font record and a QFont, both ways (colour aside).
QFont FontFromInfo(const album::TFontInfo& info);
album::TFontInfo FontToInfo(const QFont& font, int color);
int RgbIntFromColor(const QColor& color);

class TfrmTextProperties : public shell::TDialogForm {
    Q_OBJECT
public:
    TfrmTextProperties(const album::TTextPropertiesInfo& info, QWidget* parent);
    album::TTextPropertiesInfo Info() const;
    TLinkTab* LinkTab() const { return m_link; }
    QPlainTextEdit* Memo() const { return m_memo; }

    // What the three "Click to Change..." dialogs set.
    void SetNoteFont(const QFont& font);
    void SetFontColor(const QColor& color);
    void SetBackColor(const QColor& color);

private:
    void ChangeFont();
    void ChangeFontColor();
    void ChangeBackColor();
    void ShowMemoStyle();

    album::TTextPropertiesInfo m_info;
    QPlainTextEdit* m_memo;
    QPushButton* m_btnFont;
    QPushButton* m_btnColor;
    QPushButton* m_btnBack;
    QCheckBox* m_chkTransparent;
    QCheckBox* m_chkWordWrap;
    TLinkTab* m_link;
};

} // namespace folivo::editor
