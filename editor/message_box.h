// The one place where the editor's windows talk to the user outside their own controls:
// warning, error and question boxes, and the "open which file?" questions of the property
// dialogs. Every box carries the application's title as its caption.
//
// Tests switch the boxes off by creating a THeadlessAnswers: while one exists nothing is
// shown, every box is recorded, and questions are answered by its handlers. The main
// window uses the same functions, so no test ever blocks on a modal box.
//
// Threading: user-interface thread only.
#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>
#include <functional>

class QWidget;

namespace folivo::editor {

// The application's title: the caption of every box.
QString ApplicationTitle();

void ShowWarning(const QString& text, QWidget* parent = nullptr);
void ShowError(const QString& text, QWidget* parent = nullptr);
void ShowInformation(const QString& text, QWidget* parent = nullptr);
QMessageBox::StandardButton AskQuestion(
    const QString& text, QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No,
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton, QWidget* parent = nullptr);

// A file to open, asked with a Qt file dialog that starts on startFile when that file
// exists, or in it when it is a folder. filter is in the "Name|*.a;*.b|...||" form. Empty when the
// user cancelled.
QString AskOpenFileName(const QString& filter, const QString& startFile, QWidget* parent = nullptr);

enum class TMessageKind { mkWarning, mkError, mkInformation, mkQuestion, mkOpenFile };

struct TMessageRecord {
    TMessageKind Kind;
    QString Text; // the box's text; for mkOpenFile the filter
};

// While alive, boxes are recorded instead of shown. Scopes nest: the innermost one answers.
class THeadlessAnswers {
public:
    THeadlessAnswers();
    ~THeadlessAnswers();
    THeadlessAnswers(const THeadlessAnswers&) = delete;
    THeadlessAnswers& operator=(const THeadlessAnswers&) = delete;

    // The active scope, or nullptr when boxes are shown.
    static THeadlessAnswers* Current();

    QList<TMessageRecord> Records;
    // Answers questions; without it a question gets its default button (No when none).
    std::function<QMessageBox::StandardButton(const QString& text)> Question;
    // Answers AskOpenFileName (and the picture open dialog); without it: cancelled.
    std::function<QString(const QString& filter, const QString& startFile)> OpenFile;

    // The texts of the recorded boxes of one kind, in order.
    QStringList Texts(TMessageKind kind) const;

private:
    THeadlessAnswers* m_outer;
};

} // namespace folivo::editor
