// "Shape Properties...": the shape style as a row of toggle buttons (one down), the line
// colour and width, and the link tab. OK refuses a line width that is not an integer with
// the warning "Line width not an correct numeric!" and keeps the form open. The line style
// passes through unchanged.
#pragma once

#include "album/album_collaborators.h"
#include "shell/dialog_form.h"

#include <QColor>

class QButtonGroup;
class QFrame;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace folivo::editor {

class TLinkTab;

class TfrmShapeProperties : public shell::TDialogForm {
    Q_OBJECT
public:
    TfrmShapeProperties(const album::TShapePropertiesInfo& info, QWidget* parent);
    // The values of the form; the line width as last accepted.
    album::TShapePropertiesInfo Info() const;
    TLinkTab* LinkTab() const { return m_link; }
    QScrollArea* StylePanel() const { return m_scroll; }
    // Sets the line colour as the colour dialog would.
    void SetLineColor(const QColor& color);

    static constexpr int kWheelStep = 10; // pixels per wheel notch

protected:
    bool CanAccept() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ChangeColor();

    album::TShapePropertiesInfo m_info;
    QButtonGroup* m_styles;
    QScrollArea* m_scroll;
    QFrame* m_colorSwatch;
    QPushButton* m_btnColor;
    QLineEdit* m_edtWidth;
    TLinkTab* m_link;
};

} // namespace folivo::editor
