/*
 * Sends messages, questions, file dialogs and addresses either to the screen or to the innermost
 * THeadlessAnswers scope. When g_current is set, a call is recorded there and answered from the
 * scope's script or a fixed fallback; otherwise a modal Qt box or dialog runs, or the desktop gets
 * the address. Filters travel in the pipe form and become Qt's form just before a real dialog
 * opens. Scopes form a stack through g_current and m_outer, with no locking, so all of this
 * belongs on one thread.
 */
#include "shell/messages.h"

#include "lang/xlm_messages.h"
#include "lang/xlm_system.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>

namespace folivo::shell {

namespace {

// Not owned: points at the innermost live scope, which unlinks itself in its destructor.
THeadlessAnswers* g_current = nullptr;

// False means no scope is active and the caller has to show the box itself. Callers that have
// already tested g_current ignore the result.
bool Record(TMessageKind kind, const QString& text) {
    if (g_current == nullptr)
        return false;
    g_current->Records.append({kind, text});
    return true;
}

void ShowBox(QMessageBox::Icon icon, TMessageKind kind, const QString& text, QWidget* parent) {
    if (Record(kind, text))
        return;
    QMessageBox box(icon, ApplicationTitle(), text, QMessageBox::Ok, parent);
    box.exec();
}

// A file dialog of the given mode starting on startFile (a file or a folder).
QString RunFileDialog(QFileDialog::AcceptMode mode, const QString& filter, const QString& startFile,
                      QWidget* parent, const QString& defaultSuffix = {}) {
    QFileDialog dialog(parent);
    if (mode == QFileDialog::AcceptSave)
        dialog.setWindowTitle(ApplicationTitle());
    dialog.setDefaultSuffix(defaultSuffix);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setNameFilter(ToQtFilter(filter));
    const QFileInfo start(startFile);
    // A folder is opened with nothing selected. A missing file counts only when saving:
    // /tmp/new.bmp then opens /tmp with new.bmp proposed, while an open dialog ignores it and
    // keeps its default folder.
    if (!startFile.isEmpty() && start.isDir()) {
        dialog.setDirectory(start.absoluteFilePath());
    } else if (!startFile.isEmpty() && (start.isFile() || mode == QFileDialog::AcceptSave)) {
        dialog.setDirectory(start.absolutePath());
        dialog.selectFile(start.absoluteFilePath());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString ApplicationTitle() {
    const QString title = QGuiApplication::applicationDisplayName();
    return title.isEmpty() ? QStringLiteral("Folivo") : title;
}

void ShowWarning(const QString& text, QWidget* parent) {
    ShowBox(QMessageBox::Warning, TMessageKind::mkWarning, text, parent);
}

void ShowError(const QString& text, QWidget* parent) {
    ShowBox(QMessageBox::Critical, TMessageKind::mkError, text, parent);
}

void ShowInformation(const QString& text, QWidget* parent) {
    ShowBox(QMessageBox::Information, TMessageKind::mkInformation, text, parent);
}

QMessageBox::StandardButton AskQuestion(const QString& text, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton,
                                        QWidget* parent) {
    if (THeadlessAnswers* headless = g_current) {
        Record(TMessageKind::mkQuestion, text);
        if (headless->Question)
            return headless->Question(text);
        // buttons is not consulted here: without a script or a default the answer is No, even for
        // an OK/Cancel question.
        return defaultButton != QMessageBox::NoButton ? defaultButton : QMessageBox::No;
    }
    QMessageBox box(QMessageBox::Question, ApplicationTitle(), text, buttons, parent);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

bool AskYesNo(const QString& text, QWidget* parent) {
    return AskQuestion(text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No, parent) ==
           QMessageBox::Yes;
}

QString AskOpenFileName(const QString& filter, const QString& startFile, QWidget* parent) {
    if (THeadlessAnswers* headless = g_current) {
        // Keeps the caller's pipe form, not the translated Qt form, so recorded filters do not
        // depend on the language.
        Record(TMessageKind::mkOpenFile, filter);
        return headless->OpenFile ? headless->OpenFile(filter, startFile) : QString();
    }
    return RunFileDialog(QFileDialog::AcceptOpen, filter, startFile, parent);
}

QString AskSaveFileName(const QString& filter, const QString& startFile, QWidget* parent,
                        const QString& defaultSuffix) {
    if (THeadlessAnswers* headless = g_current) {
        Record(TMessageKind::mkSaveFile, filter);
        return headless->SaveFile ? headless->SaveFile(filter, startFile) : QString();
    }
    return RunFileDialog(QFileDialog::AcceptSave, filter, startFile, parent, defaultSuffix);
}

bool RunShowingErrors(const std::function<void()>& command, QWidget* parent) {
    try {
        command();
        return true;
    } catch (const std::exception& error) {
        // The text is read as UTF-8, so exceptions need to carry it in that encoding. Inside a
        // headless scope it is recorded and the result is still false.
        ShowError(QString::fromUtf8(error.what()), parent);
        return false;
    }
}

bool OpenUrl(const QUrl& url) {
    if (THeadlessAnswers* headless = g_current) {
        Record(TMessageKind::mkOpenUrl, url.toString());
        return headless->UrlOpener ? headless->UrlOpener(url) : true;
    }
    return QDesktopServices::openUrl(url);
}

QString FileTypeName(const QString& name) {
    // The match is exact and case-sensitive, so a name must arrive trimmed and without its
    // bracketed patterns; the first registered match wins.
    for (const lang::TxlmMessageId* message : lang::TxlmMessageRegistry::All())
        if (message->Section == QLatin1String(kFileTypeSection) && message->Text == name)
            return lang::XlmMessage(*message);
    return name;
}

QString ToQtFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Takes name and pattern in pairs. "A|*.a||" splits into A, *.a and two empty parts, and the
    // empty name ends the loop; a last name without a pattern is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i].trimmed();
        if (name.isEmpty())
            break;
        // Drops one trailing bracket group, "Folivo File (*.fvl)" becoming "Folivo File";
        // otherwise the patterns appended below would show twice and FileTypeName would miss the
        // name.
        name.remove(QRegularExpression(QStringLiteral("\\s*\\([^()]*\\)\\s*$")));
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns)
            p = p.trimmed();
        if (patterns.isEmpty())
            patterns << QStringLiteral("*");
        out << FileTypeName(name) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                   QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

THeadlessAnswers::THeadlessAnswers() : m_outer(g_current) {
    g_current = this;
}

// Brings back the scope that was active at construction, so scopes must end in the reverse order
// of their creation.
THeadlessAnswers::~THeadlessAnswers() {
    g_current = m_outer;
}

THeadlessAnswers* THeadlessAnswers::Current() {
    return g_current;
}

QStringList THeadlessAnswers::Texts(TMessageKind kind) const {
    QStringList texts;
    for (const TMessageRecord& record : Records) {
        if (record.Kind == kind)
            texts << record.Text;
    }
    return texts;
}

QString THeadlessAnswers::LastText(TMessageKind kind) const {
    const QStringList texts = Texts(kind);
    return texts.isEmpty() ? QString() : texts.constLast();
}

} // namespace folivo::shell
