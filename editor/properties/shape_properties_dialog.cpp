/*
 * Lets the user choose a shape's style, line colour, line width and link. m_info is a working copy
 * of the given values: a new colour goes into it at once, the width only when CanAccept() has
 * parsed it, and Info() adds the style and link straight from the controls. Info() therefore
 * returns the edited width only after CanAccept() has succeeded. Fields without a control, such as
 * the line style, pass through unchanged. The style buttons sit in a scrolling strip, and an event
 * filter makes the wheel move it sideways.
 */
#include "editor/properties/shape_properties_dialog.h"

#include "editor/properties/link_tab.h"
#include "lang/xlm_forms.h"
#include "pages/photo_item.h"
#include "shell/messages.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace folivo::editor {

namespace {

// Shape styles 0 to 7 in order; two spare buttons follow, disabled.
const char* const kStyleCaptions[] = {"Rectangle", "RoundRect", "Ellipse", "Triangle",
                                      "V Line",    "H Line",    "LR Line", "RL Line"};
constexpr int kStyleCount = 8;
constexpr int kSpareButtons = 2;

// Packs the colour with red in the lowest byte: pure red gives 255 and pure blue 255 << 16 =
// 16711680. Qt's own QRgb keeps red and blue the other way round, so the two must not be mixed.
int RgbInt(const QColor& color) {
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

void PaintSwatch(QFrame* swatch, int color) {
    swatch->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid gray;")
                              .arg(pages::ColorFromRgbInt(color).name()));
}

} // namespace

TfrmShapeProperties::TfrmShapeProperties(const album::TShapePropertiesInfo& info, QWidget* parent)
    : TDialogForm(parent), m_info(info) {
    setWindowTitle(QStringLiteral("Shape Properties..."));
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("pgc1"));
    QWidget* normal = AddTab(tabs, QStringLiteral("tsh1"), QStringLiteral("Normal"));
    auto* grid = new QGridLayout(normal);

    m_scroll = new QScrollArea(normal);
    m_scroll->setObjectName(QStringLiteral("scb1_1"));
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFixedSize(360, 96);
    auto* strip = new QWidget(m_scroll);
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(2, 2, 2, 2);
    // The strip grows with longer (translated) captions; the scroll bar reaches them.
    stripLayout->setSizeConstraint(QLayout::SetFixedSize);
    m_styles = new QButtonGroup(this);
    m_styles->setExclusive(true);
    for (int i = 0; i < kStyleCount + kSpareButtons; ++i) {
        auto* button = new QToolButton(strip);
        button->setObjectName(QStringLiteral("spb1_%1").arg(i + 1));
        button->setMinimumSize(72, 64);
        button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        button->setCheckable(true);
        if (i < kStyleCount) {
            button->setText(QString::fromLatin1(kStyleCaptions[i]));
            // The button's id in the group is the style number, which is what Info() reads back.
            // The spare buttons stay out of the group, so 8 and 9 can never be returned as a
            // style.
            m_styles->addButton(button, i);
        } else {
            button->setEnabled(false);
        }
        stripLayout->addWidget(button);
    }
    m_scroll->setWidget(strip);
    // Wheel events over the strip reach the scroll area through its viewport, so the filter has to
    // watch that widget.
    m_scroll->viewport()->installEventFilter(this);
    // button() returns null for a style outside 0 to 7. The default style is checked then, so that
    // the form opens with a choice made.
    if (QAbstractButton* down = m_styles->button(info.ShapeStyle))
        down->setChecked(true);
    else
        m_styles->button(album::TShapePropertiesInfo().ShapeStyle)->setChecked(true);

    auto* lblColor = new QLabel(QStringLiteral("Line Color:"), normal);
    lblColor->setObjectName(QStringLiteral("lbl1_1"));
    m_colorSwatch = new QFrame(normal);
    m_colorSwatch->setFixedSize(48, 20);
    PaintSwatch(m_colorSwatch, info.LineColor);
    m_btnColor = new QPushButton(QStringLiteral("Change..."), normal);
    m_btnColor->setObjectName(QStringLiteral("btn1_1"));
    // Keeps Enter in the width box from opening the colour dialog.
    m_btnColor->setAutoDefault(false);
    connect(m_btnColor, &QPushButton::clicked, this, &TfrmShapeProperties::ChangeColor);
    auto* lblWidth = new QLabel(QStringLiteral("Line Width:"), normal);
    lblWidth->setObjectName(QStringLiteral("lbl1_2"));
    m_edtWidth = new QLineEdit(QString::number(info.LineWidth), normal);
    m_edtWidth->setObjectName(QStringLiteral("edt1_1"));
    m_edtWidth->setFixedWidth(80);

    grid->addWidget(m_scroll, 0, 0, 1, 4);
    grid->addWidget(lblColor, 1, 0);
    grid->addWidget(m_colorSwatch, 1, 1);
    grid->addWidget(m_btnColor, 1, 2, Qt::AlignLeft);
    grid->addWidget(lblWidth, 2, 0);
    grid->addWidget(m_edtWidth, 2, 1, 1, 2, Qt::AlignLeft);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(3, 1);

    m_link = new TLinkTab(tabs);
    AddTab(tabs, QStringLiteral("tsh2"), QStringLiteral("Link"), m_link);
    m_link->SetLink(info.Link);

    layout->addWidget(tabs);
    AddButtonRow(layout);
    FinishForm();
}

// Starts from the working copy so that fields without a control keep their values.
album::TShapePropertiesInfo TfrmShapeProperties::Info() const {
    album::TShapePropertiesInfo info = m_info;
    const int style = m_styles->checkedId();
    // checkedId() is -1 when no button is down; the style from the copy then stands.
    if (style >= 0)
        info.ShapeStyle = static_cast<std::uint8_t>(style);
    info.Link = m_link->Link();
    return info;
}

void TfrmShapeProperties::SetLineColor(const QColor& color) {
    m_info.LineColor = RgbInt(color);
    PaintSwatch(m_colorSwatch, m_info.LineColor);
}

// Returning false keeps the dialog open. Spaces around the number are accepted, so " 4 " gives 4,
// while "2px" is refused and selected for retyping.
bool TfrmShapeProperties::CanAccept() {
    bool ok = false;
    const int width = m_edtWidth->text().trimmed().toInt(&ok);
    if (!ok) {
        shell::ShowWarning(Message(XLM_MSG("TfrmShapeProperties", "LineWidthError",
                                           "Line width not an correct numeric!")),
                           this);
        m_edtWidth->setFocus();
        m_edtWidth->selectAll();
        return false;
    }
    // Reached only with a parsed number, so a refused entry leaves the earlier width in place.
    m_info.LineWidth = width;
    return true;
}

bool TfrmShapeProperties::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint delta = wheel->angleDelta();
        // The vertical delta wins if there is one, otherwise the horizontal one counts. Two
        // notches down give -240 / 120 = -2 steps, and subtracting them below moves the strip to
        // the right.
        const int steps =
            (delta.y() != 0 ? delta.y() : delta.x()) / QWheelEvent::DefaultDeltasPerStep;
        QScrollBar* bar = m_scroll->horizontalScrollBar();
        bar->setValue(bar->value() - steps * kWheelStep);
        // Ends the event here, so the scroll area does not handle the same wheel turn again.
        return true;
    }
    return TDialogForm::eventFilter(watched, event);
}

void TfrmShapeProperties::ChangeColor() {
    // A cancelled colour dialog returns an invalid colour, and the current one is kept.
    const QColor color = QColorDialog::getColor(pages::ColorFromRgbInt(m_info.LineColor), this);
    if (color.isValid())
        SetLineColor(color);
}

// Default values let the form be built from a parent alone, without a shape.
XLM_REGISTER_FORM(lang::kXlmEditor, [](QWidget* parent) {
    return new TfrmShapeProperties(album::TShapePropertiesInfo{}, parent);
})

} // namespace folivo::editor
