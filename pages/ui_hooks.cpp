#include "pages/ui_hooks.h"

#include "lang/xlm_system.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>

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
    const QUrl url(value.trimmed(), QUrl::StrictMode);
    if (!url.isValid()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto")) {
        return !url.path().isEmpty();
    }
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

bool OpenLinkTarget(QWidget* parent, const QString& value) {
    const QString target = value.trimmed();
    if (IsSafeLinkAddress(target)) {
        return TUiHooks::OpenUrl(QUrl(target, QUrl::StrictMode));
    }
    const QString question = folivo::lang::XlmFormat(
        kSection, QStringLiteral("AskOpenLink"),
        QStringLiteral("This album links to [%s], which is not a web address. Open it?"), {target});
    if (!TUiHooks::Ask(parent, question)) {
        return true;
    }
    const QUrl url = QUrl::fromUserInput(target);
    if (!url.isValid()) {
        return false;
    }
    return TUiHooks::OpenUrl(url);
}

} // namespace folivo::pages
