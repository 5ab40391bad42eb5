#include "pages/link_target.h"

#include "album/regular_file.h"
#include "lang/xlm_system.h"
#include "shell/messages.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrlQuery>
#include <algorithm>

namespace folivo::pages {

namespace {

const QString kSection = QStringLiteral("TPhotoPage");

// Enough of a file for every content rule of the shared MIME database.
constexpr qint64 kMimeHeadBytes = 64 * 1024;

// Documents a viewer shows and nothing more. Web pages and SVG pictures are left out: a
// browser opens them and runs their scripts.
const QStringList kDocumentTypes = {
    QStringLiteral("application/pdf"),
    QStringLiteral("text/plain"),
    QStringLiteral("application/rtf"),
    QStringLiteral("application/epub+zip"),
    QStringLiteral("application/vnd.oasis.opendocument.text"),
    QStringLiteral("application/vnd.oasis.opendocument.spreadsheet"),
    QStringLiteral("application/vnd.oasis.opendocument.presentation"),
    QStringLiteral("application/vnd.oasis.opendocument.graphics"),
    QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document"),
    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"),
    QStringLiteral("application/vnd.openxmlformats-officedocument.presentationml.presentation"),
};

bool IsShownType(const QMimeType& type) {
    const QString name = type.name();
    if (name.startsWith(QLatin1String("image/svg"))) {
        return false;
    }
    return name.startsWith(QLatin1String("image/")) || name.startsWith(QLatin1String("audio/")) ||
           name.startsWith(QLatin1String("video/")) || kDocumentTypes.contains(name);
}

bool FieldIs(const QString& field, const char* name) {
    return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// A mail address the user agreed to: anything but a field that attaches a local file.
bool IsMailWithoutAttachment(const QUrl& url) {
    const auto fields = QUrlQuery(url).queryItems();
    return !url.path().isEmpty() && std::none_of(fields.begin(), fields.end(), [](const auto& f) {
        return FieldIs(f.first, "attach") || FieldIs(f.first, "attachment");
    });
}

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
                   return FieldIs(field.first, "subject") || FieldIs(field.first, "body");
               });
    }
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

namespace {

// The type the file's name gives, looked up by a plain extension only: Qt's name matching
// reads outside its cache for some names of odd characters, and an album may name anything.
QMimeType TypeByExtension(const QMimeDatabase& types, const QString& path) {
    constexpr qsizetype kLongestExtension = 16;
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1);
    const bool plain = !extension.isEmpty() && extension.size() <= kLongestExtension &&
                       std::all_of(extension.begin(), extension.end(), [](QChar c) {
                           return c.unicode() < 128 &&
                                  (c.isLetterOrNumber() || c == QLatin1Char('+') ||
                                   c == QLatin1Char('-') || c == QLatin1Char('_'));
                       });
    if (!plain)
        return types.mimeTypeForName(QStringLiteral("application/octet-stream"));
    return types.mimeTypeForFile(QStringLiteral("name.") + extension, QMimeDatabase::MatchExtension);
}

} // namespace

bool IsShownLocalFile(const QString& path) {
    if (!album::IsRegularFile(path) || QFileInfo(path).isExecutable()) {
        return false;
    }
    const std::unique_ptr<QFile> file = album::OpenRegularFile(path);
    if (!file) {
        return false;
    }
    // The desktop's opener may go by the name or by the content: both must be a type that is
    // only shown. A container the name's type is made of (the ZIP of an office document)
    // counts as that type.
    const QMimeDatabase types;
    const QMimeType byName = TypeByExtension(types, path);
    const QMimeType byContent = types.mimeTypeForData(file->read(kMimeHeadBytes));
    const bool nameKnown = !byName.isDefault();
    const bool contentKnown = !byContent.isDefault();
    if (nameKnown && !IsShownType(byName)) {
        return false;
    }
    if (contentKnown) {
        return IsShownType(byContent) || (nameKnown && byName.inherits(byContent.name()));
    }
    return nameKnown;
}

bool IsAgreedLink(const QUrl& url) {
    if (!url.isValid()) {
        return false;
    }
    if (url.isLocalFile()) {
        return IsShownLocalFile(url.toLocalFile());
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto")) {
        return IsMailWithoutAttachment(url);
    }
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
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
    if (!IsAgreedLink(url)) {
        return false;
    }
    return shell::OpenUrl(url);
}

} // namespace folivo::pages
