/*
 * Shows error boxes and questions, and decides how a link stored in an album is opened. The
 * interactive flag, the two replaceable functions and the two remembered texts are static state
 * shared by the whole process, so whoever changes them must put them back. OpenLinkTarget ties the
 * parts together: it sorts the address, asks through Ask when needed, and hands the result to
 * OpenUrl.
 */
#include "pages/ui_hooks.h"

#include "lang/xlm_system.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrlQuery>
#include <algorithm>

namespace folivo::pages {

namespace {
bool g_interactive = true;
const QString kSection = QStringLiteral("TPhotoPage");
} // namespace

std::function<bool(const QString&)> TUiHooks::QuestionAnswer;
std::function<bool(const QUrl&)> TUiHooks::UrlOpener;
QString TUiHooks::LastError;
QString TUiHooks::LastQuestion;

void TUiHooks::ShowError(QWidget* parent, const QString& text) {
    LastError = text;
    if (g_interactive) {
        QMessageBox::critical(parent, QApplication::applicationDisplayName(), text);
    }
}

bool TUiHooks::Ask(QWidget* parent, const QString& text) {
    LastQuestion = text;
    if (!g_interactive) {
        // An empty std::function tests as false and would throw if called, so the unset case
        // answers no.
        return QuestionAnswer ? QuestionAnswer(text) : false;
    }
    return QMessageBox::question(parent, QApplication::applicationDisplayName(), text,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

bool TUiHooks::OpenUrl(const QUrl& url) {
    if (UrlOpener) {
        return UrlOpener(url);
    }
    return QDesktopServices::openUrl(url);
}

void TUiHooks::SetInteractive(bool interactive) {
    g_interactive = interactive;
}
bool TUiHooks::Interactive() {
    return g_interactive;
}

bool IsSafeLinkAddress(const QString& value) {
    // Strict mode makes a malformed address invalid instead of letting Qt repair it into something
    // else.
    const QUrl url(value.trimmed(), QUrl::StrictMode);
    if (!url.isValid()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto")) {
        // Only a subject and a body may come along: other fields (cc, bcc, attach, ...) can
        // make the mail program send to others or attach local files.
        const auto fields = QUrlQuery(url).queryItems();
        return !url.path().isEmpty() &&
               std::all_of(fields.begin(), fields.end(), [](const auto& field) {
                   return field.first.compare(QLatin1String("subject"), Qt::CaseInsensitive) == 0 ||
                          field.first.compare(QLatin1String("body"), Qt::CaseInsensitive) == 0;
               });
    }
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

bool IsRunnableLocalFile(const QUrl& url) {
    if (!url.isLocalFile()) {
        return false;
    }
    // The desktop's "open" runs programs, scripts and launchers: an album never starts one.
    const QFileInfo file(url.toLocalFile());
    // Folders are sorted out first because on Unix their execute bit means they may be entered,
    // and isExecutable would report them as programs.
    if (file.isDir()) {
        return false;
    }
    return file.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0 ||
           (file.exists() && file.isExecutable());
}

bool OpenLinkTarget(QWidget* parent, const QString& value) {
    const QString target = value.trimmed();
    if (IsSafeLinkAddress(target)) {
        // Parsed from the same trimmed text and in the same mode as the check, so the address
        // opened is the one that was checked.
        return TUiHooks::OpenUrl(QUrl(target, QUrl::StrictMode));
    }
    const QString question = folivo::lang::XlmFormat(
        kSection, QStringLiteral("AskOpenLink"),
        QStringLiteral("This album links to [%s], which is not a web address. Open it?"), {target});
    if (!TUiHooks::Ask(parent, question)) {
        return true;
    }
    // Accepts loosely typed targets such as a bare path or host name, so the local file test has
    // to run on this result and not on the raw text.
    const QUrl url = QUrl::fromUserInput(target);
    if (!url.isValid() || IsRunnableLocalFile(url)) {
        return false;
    }
    return TUiHooks::OpenUrl(url);
}

} // namespace folivo::pages
