#include "pages/link_target.h"

#include "lang/xlm_system.h"
#include "shell/messages.h"

#include <QFileInfo>
#include <QUrlQuery>
#include <algorithm>

namespace folivo::pages {

namespace {
const QString kSection = QStringLiteral("TPhotoPage");
} // namespace

bool IsSafeLinkAddress(const QString& value) {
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
    if (file.isDir()) {
        return false;
    }
    return file.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0 ||
           (file.exists() && file.isExecutable());
}

bool OpenLinkTarget(QWidget* parent, const QString& value) {
    const QString target = value.trimmed();
    if (IsSafeLinkAddress(target)) {
        return shell::OpenUrl(QUrl(target, QUrl::StrictMode));
    }
    const QString question = folivo::lang::XlmFormat(
        XLM_MSG("TPhotoPage", "AskOpenLink",
                "This album links to [%s], which is not a web address. Open it?"),
        {target});
    if (!shell::AskYesNo(question, parent)) {
        return true;
    }
    const QUrl url = QUrl::fromUserInput(target);
    if (!url.isValid() || IsRunnableLocalFile(url)) {
        return false;
    }
    return shell::OpenUrl(url);
}

} // namespace folivo::pages
