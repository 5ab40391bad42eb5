// What the operation dialogs share: numbers read from edits with the conversion error, and
// the 150 x 150 preview box on its black panel.
#pragma once

#include <QImage>
#include <optional>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QWidget;

namespace folivo::enhance {

constexpr int kPreviewSize = 150;

// The edit's integer (surrounding blanks allowed); nothing for an empty edit. Any other text
// shows the conversion error ("'x' is not a valid integer value") over owner and gives
// nothing, so the caller keeps its previous value.
std::optional<int> EditInteger(const QLineEdit* edit, QWidget* owner);
// The same for a floating-point number ("'x' is not a valid floating point value"); '.' is
// the decimal point.
std::optional<double> EditFloat(const QLineEdit* edit, QWidget* owner);
// Rounds to the nearest integer, ties to even, held inside the range of int.
int RoundToInt(double value);
// Replaces the edit's text, leaving it (and its cursor) alone when the text is the same.
void SetEditText(QLineEdit* edit, const QString& text);

// A "Preview:" group holding a black panel with a 150 x 150 picture box, added to layout.
QLabel* AddPreviewBox(QWidget* form, QBoxLayout* layout);
// Shows picture in the box, stretched to 150 x 150 (the preview copies are 150 x 150
// already; an enlarged rotation is larger).
void ShowPreview(QLabel* box, const QImage& picture);

} // namespace folivo::enhance
