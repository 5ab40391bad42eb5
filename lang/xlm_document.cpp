/*
 * Reads an XML language file into a small tree of root, sections and entries. ParseFile() loads
 * the bytes and Parse() streams through them, keeping three levels and merely counting deeper
 * ones. Limits on size, element count and depth bound the work, and a failure gives an empty
 * result plus, if asked for, a message and line. Attribute names are turned back into property
 * names on the way in, and lookups in the tree ignore case.
 */
#include "lang/xlm_document.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace folivo::lang {
namespace {

// Levels kept: the root (1), sections (2) and entries (3).
constexpr int kKeptDepth = 3;

bool Fail(TxlmParseError* error, const QString& message, qint64 line) {
    if (error) {
        error->Message = message;
        error->Line = static_cast<int>(line);
    }
    return false;
}

// The reader must stand on a start element, as its name and attributes are available just there.
// Children is filled later by Parse().
TxlmElement ElementOf(const QXmlStreamReader& reader) {
    TxlmElement element;
    element.Name = reader.name().toString();
    element.Line = static_cast<int>(reader.lineNumber());
    const QXmlStreamAttributes attributes = reader.attributes();
    element.Attributes.reserve(attributes.size());
    for (const QXmlStreamAttribute& attribute : attributes)
        element.Attributes.emplace_back(PropertyOfAttribute(attribute.qualifiedName().toString()),
                                        attribute.value().toString());
    return element;
}

} // namespace

// XML names can't contain brackets, so "Items[2]" is written as "Items.2"; a plain name such as
// "Caption" passes unchanged.
QString XmlAttributeName(const QString& property) {
    static const QRegularExpression kLine(QStringLiteral("^([A-Za-z_][\\w.-]*)\\[(\\d+)\\]$"));
    const QRegularExpressionMatch match = kLine.match(property);
    return match.hasMatch() ? match.captured(1) + QLatin1Char('.') + match.captured(2) : property;
}

// The way back: "Items.2" gives "Items[2]". A dot not followed by digits up to the end is left
// alone.
QString PropertyOfAttribute(const QString& attribute) {
    static const QRegularExpression kLine(QStringLiteral("^([A-Za-z_][\\w-]*)\\.(\\d+)$"));
    const QRegularExpressionMatch match = kLine.match(attribute);
    return match.hasMatch()
               ? match.captured(1) + QLatin1Char('[') + match.captured(2) + QLatin1Char(']')
               : attribute;
}

// Returns the first match among duplicates, or null. The pointer leads into Children and lasts
// only as long as that vector is unchanged.
const TxlmElement* TxlmElement::Child(const QString& name) const {
    for (const TxlmElement& child : Children)
        if (child.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &child;
    return nullptr;
}

// An empty result means the attribute is absent; one present but empty returns an empty string.
std::optional<QString> TxlmElement::Attribute(const QString& name) const {
    for (const auto& [key, value] : Attributes)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return std::nullopt;
}

std::optional<TxlmDocument> TxlmDocument::Parse(const QByteArray& bytes, TxlmParseError* error) {
    if (bytes.size() > kMaxFileSize) {
        Fail(error, QStringLiteral("file too large"), 0);
        return std::nullopt;
    }
    QXmlStreamReader reader(bytes);
    TxlmDocument document;
    // The open elements that are kept, innermost last; deeper levels are only counted.
    std::vector<TxlmElement*> open;
    int depth = 0;
    int elements = 0;
    bool rootSeen = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            // Refusing declared entities keeps a short file from expanding into a huge text. A
            // DOCTYPE without such declarations is accepted.
            if (!reader.entityDeclarations().isEmpty() ||
                !reader.notationDeclarations().isEmpty()) {
                Fail(error, QStringLiteral("entity declarations are not allowed"),
                     reader.lineNumber());
                return std::nullopt;
            }
            break;
        case QXmlStreamReader::EntityReference:
            Fail(error, QStringLiteral("undefined entity"), reader.lineNumber());
            return std::nullopt;
        case QXmlStreamReader::StartElement:
            // Counts elements at every depth, including those that are not kept.
            if (++elements > kMaxElements) {
                Fail(error, QStringLiteral("too many elements"), reader.lineNumber());
                return std::nullopt;
            }
            if (++depth > kMaxDepth) {
                Fail(error, QStringLiteral("elements nested too deeply"), reader.lineNumber());
                return std::nullopt;
            }
            if (depth == 1) {
                rootSeen = true;
                document.m_root = ElementOf(reader);
                open.push_back(&document.m_root);
            } else if (depth <= kKeptDepth) {
                // push_back() may move the earlier siblings, but they are closed and no longer in
                // open, so no pointer in use goes stale.
                std::vector<TxlmElement>& children = open.back()->Children;
                children.push_back(ElementOf(reader));
                open.push_back(&children.back());
            }
            break;
        case QXmlStreamReader::EndElement:
            // Tested before depth drops, to mirror the push: an element at depth 4 was never
            // pushed, so its end must not pop its parent.
            if (depth <= kKeptDepth)
                open.pop_back();
            --depth;
            break;
        default:
            break;
        }
    }
    // Malformed XML also ends the loop, so the error is checked here and the partial tree is
    // dropped.
    if (reader.hasError()) {
        Fail(error, reader.errorString(), reader.lineNumber());
        return std::nullopt;
    }
    if (!rootSeen) {
        Fail(error, QStringLiteral("no root element"), reader.lineNumber());
        return std::nullopt;
    }
    return document;
}

std::optional<TxlmDocument> TxlmDocument::ParseFile(const QString& path, TxlmParseError* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Fail(error, file.errorString(), 0);
        return std::nullopt;
    }
    if (file.size() > kMaxFileSize) {
        Fail(error, QStringLiteral("file too large"), 0);
        return std::nullopt;
    }
    // Asks for one byte above the limit, so a file that grew after the size check is still refused
    // by Parse() instead of being cut short.
    return Parse(file.read(kMaxFileSize + 1), error);
}

} // namespace folivo::lang
