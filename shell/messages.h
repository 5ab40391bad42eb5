// The one switch through which every window of the editor, the player and the
// photo-enhance window talks to the user outside its own controls: error, warning and
// information boxes, questions, the open and save file dialogs, and addresses handed to the
// desktop (links). Every box carries the application's title as its caption.
//
// A THeadlessAnswers scope switches all of them off: while one exists nothing is shown,
// every call is recorded, and questions, file dialogs and addresses are answered by its
// script. The GUI test main keeps one for the whole test run and the command-line programs
// keep one while they work without a screen, so no test or batch run ever blocks on a box.
//
// Threading: user-interface thread only.
#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

class QWidget;

namespace folivo::shell {

// The application's title: the caption of every box.
QString ApplicationTitle();

void ShowWarning(const QString& text, QWidget* parent = nullptr);
void ShowError(const QString& text, QWidget* parent = nullptr);
void ShowInformation(const QString& text, QWidget* parent = nullptr);
QMessageBox::StandardButton AskQuestion(
    const QString& text, QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No,
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton, QWidget* parent = nullptr);
// A yes/no question with No as the default; true on Yes.
bool AskYesNo(const QString& text, QWidget* parent = nullptr);

// A file to open, asked with a file dialog that starts on startFile when that file exists,
// or in it when it is a folder. filter is in the "Name|*.a;*.b|...||" form. Empty when the
// user cancelled.
QString AskOpenFileName(const QString& filter, const QString& startFile, QWidget* parent = nullptr);
// A file to save to, proposed as startFile; the dialog asks before overwriting and appends
// defaultSuffix ("bmp", no dot) to a typed name without one. Empty when the user cancelled.
QString AskSaveFileName(const QString& filter, const QString& startFile, QWidget* parent = nullptr,
                        const QString& defaultSuffix = {});

// Runs a user's command; an exception it raises is shown in an error box instead of
// escaping into the event loop. False when it raised.
bool RunShowingErrors(const std::function<void()>& command, QWidget* parent = nullptr);

// Hands an address to the desktop's registered program; false when that failed.
bool OpenUrl(const QUrl& url);

// A dialog filter written "Name|*.a;*.b|Other|*.*||" in the Qt form
// "Name (*.a *.b);;Other (*.*)". A name that already ends in "(...)" keeps only its text,
// in the user's language (FileTypeName).
QString ToQtFilter(const QString& filter);

// The section of the file type names that filters show: a program registers each name it
// uses (XLM_MSG(kFileTypeSection, "AllFiles", "All Files")) where it builds the filter.
inline constexpr char kFileTypeSection[] = "TFileDialog";
// A registered file type name in the user's language, looked up by its English text; any
// other name as it is.
QString FileTypeName(const QString& name);

enum class TMessageKind {
    mkWarning,
    mkError,
    mkInformation,
    mkQuestion,
    mkOpenFile,
    mkSaveFile,
    mkOpenUrl
};

struct TMessageRecord {
    TMessageKind Kind;
    QString Text; // the box's text; the filter for file dialogs; the address for mkOpenUrl
};

// While alive, the calls above are recorded and answered here instead of shown. Scopes
// nest: the innermost one answers.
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
    // Answer the file dialogs; without them: cancelled.
    std::function<QString(const QString& filter, const QString& startFile)> OpenFile;
    std::function<QString(const QString& filter, const QString& startFile)> SaveFile;
    // Answers OpenUrl; without it the address "opens" (true) and nothing else happens.
    std::function<bool(const QUrl& url)> UrlOpener;

    // The texts of the recorded calls of one kind, in order; the last one (empty when none).
    QStringList Texts(TMessageKind kind) const;
    QString LastText(TMessageKind kind) const;

private:
    THeadlessAnswers* m_outer;
};

} // namespace folivo::shell
