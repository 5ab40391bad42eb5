/*
 * Reads numbers out of edits and builds and fills the picture box the dialogs preview in. The two
 * readers show the conversion error themselves, so a caller only tests whether it got a value.
 * AddPreviewBox hands out the label that ShowPreview later draws into.
 */
#include "enhance/dialog_support.h"

#include "lang/xlm_system.h"
#include "shell/messages.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <cmath>
#include <limits>

namespace folivo::enhance {

namespace {

void ConversionError(const QString& identifier, const QString& format, const QString& text,
                     QWidget* owner) {
    shell::ShowError(lang::XlmFormat(QStringLiteral("SysUtils"), identifier, format, {text}),
                     owner);
}

} // namespace

std::optional<int> EditInteger(const QLineEdit* edit, QWidget* owner) {
    const QString text = edit->text();
    // The untrimmed text is tested, so an edit holding only blanks is not empty: it fails the
    // conversion and brings up the message.
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    // toInt also fails outside the range of int, so 3000000000 is reported like a word.
    const int value = text.trimmed().toInt(&ok);
    if (ok)
        return value;
    ConversionError(QStringLiteral("SInvalidInteger"),
                    QStringLiteral("'%s' is not a valid integer value"), text, owner);
    return std::nullopt;
}

std::optional<double> EditFloat(const QLineEdit* edit, QWidget* owner) {
    const QString text = edit->text();
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (ok && std::isfinite(value))
        return value;
    ConversionError(QStringLiteral("SInvalidFloat"),
                    QStringLiteral("'%s' is not a valid floating point value"), text, owner);
    return std::nullopt;
}

int RoundToInt(double value) {
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(value))
        return 0;
    const double rounded = std::nearbyint(value);
    // The limits are tested before the cast because converting an out-of-range double to int is
    // undefined; 3e9 gives 2147483647, and infinities end at the limits too.
    if (rounded >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (rounded <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(rounded);
}

// setText moves the cursor to the end and clears the selection and undo history, so a handler may
// write back into the edit being typed in only if equal text is skipped.
void SetEditText(QLineEdit* edit, const QString& text) {
    if (edit->text() != text)
        edit->setText(text);
}

QLabel* AddPreviewBox(QWidget* form, QBoxLayout* layout) {
    auto* group = new QGroupBox(QStringLiteral("Preview:"), form);
    group->setObjectName(QStringLiteral("grpPreview"));
    auto* panel = new QFrame(group);
    panel->setObjectName(QStringLiteral("pnlPreview"));
    // Without this the panel would not paint the black Window colour set below.
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::black);
    panel->setPalette(palette);
    // The label belongs to the panel and through the group to form, so the returned pointer is
    // valid only while these widgets live.
    auto* box = new QLabel(panel);
    box->setObjectName(QStringLiteral("imgPreview"));
    box->setFixedSize(kPreviewSize, kPreviewSize);
    box->setAlignment(Qt::AlignCenter);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(4, 4, 4, 4);
    panelLayout->addWidget(box, 0, Qt::AlignCenter);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(panel);
    layout->addWidget(group);
    return box;
}

void ShowPreview(QLabel* box, const QImage& picture) {
    // A picture of the right size skips the scaling and keeps its exact pixels.
    const QImage shown = picture.size() == QSize(kPreviewSize, kPreviewSize)
                             ? picture
                             : picture.scaled(kPreviewSize, kPreviewSize, Qt::IgnoreAspectRatio,
                                              Qt::SmoothTransformation);
    box->setPixmap(QPixmap::fromImage(shown));
}

} // namespace folivo::enhance
