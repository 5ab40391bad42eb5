/*
 * Shows modal message boxes and a file dialog, or, while a THeadlessAnswers scope exists, records
 * them and answers without a window. The three Show functions go through ShowBox, which tries
 * Record first and builds a box only when that reports no scope. The two asking functions test
 * g_current themselves, because they must also produce an answer.
 */
#include "editor/message_box.h"

#include "editor/config_file.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>

namespace folivo::editor {

namespace {

// The innermost live scope, or null when real boxes are shown. Not owned: each scope sets it on
// construction and puts the previous one back on destruction.
THeadlessAnswers* g_current = nullptr;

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
    // The text is recorded before the handler runs, so a handler that reads Records finds its own
    // question last. The buttons argument plays no part here: with no handler and no default the
    // answer is No, even if No was not among the buttons.
    if (THeadlessAnswers* headless = g_current) {
        Record(TMessageKind::mkQuestion, text);
        if (headless->Question)
            return headless->Question(text);
        return defaultButton != QMessageBox::NoButton ? defaultButton : QMessageBox::No;
    }
    QMessageBox box(QMessageBox::Question, ApplicationTitle(), text, buttons, parent);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QString AskOpenFileName(const QString& filter, const QString& startFile, QWidget* parent) {
    if (THeadlessAnswers* headless = g_current) {
        Record(TMessageKind::mkOpenFile, filter);
        return headless->OpenFile ? headless->OpenFile(filter, startFile) : QString();
    }
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(ToQtFilter(filter));
    const QFileInfo start(startFile);
    // A startFile that is neither an existing file nor a folder leaves the dialog in its own
    // default directory.
    if (!startFile.isEmpty() && start.isFile()) {
        dialog.setDirectory(start.absolutePath());
        dialog.selectFile(start.absoluteFilePath());
    } else if (!startFile.isEmpty() && start.isDir()) {
        dialog.setDirectory(start.absoluteFilePath());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

THeadlessAnswers::THeadlessAnswers() : m_outer(g_current) {
    g_current = this;
}

// Scopes must end in reverse order of creation. With B created inside A, ending B makes A answer
// again; ending A first would leave B pointing at a destroyed scope.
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

} // namespace folivo::editor
