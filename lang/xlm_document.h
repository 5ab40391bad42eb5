// The language file's XML, read into the three levels a language file has: the root
// ("XLMPack"), its sections and their entries (components and messages). Deeper elements are
// checked for well-formedness but not kept.
//
// Text encoding: the XML declaration's encoding, UTF-8 when there is none; a UTF-16 (or
// UTF-32) byte-order mark wins. Every character is kept. The five predefined entities and
// character references are decoded by the reader.
//
// Hostile input: files beyond kMaxFileSize, more than kMaxElements elements or nesting deeper
// than kMaxDepth are refused as errors; a DTD with entity declarations is refused (no entity
// expansion at all). Nothing here throws.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace folivo::lang {

struct TxlmElement {
    QString Name;
    int Line = 0;
    std::vector<std::pair<QString, QString>> Attributes; // document order
    std::vector<TxlmElement> Children;                   // document order

    // The first child / attribute whose name matches without regard to case.
    const TxlmElement* Child(const QString& name) const;
    std::optional<QString> Attribute(const QString& name) const;
};

// A string-list line's property key, "Items[0]", is no legal XML attribute name: a language file
// spells it "Items.0". Elements hold the property keys, so lookups use "Items[0]" either way.
QString XmlAttributeName(const QString& property);
QString PropertyOfAttribute(const QString& attribute);

struct TxlmParseError {
    QString Message;
    int Line = 0;
};

class TxlmDocument {
public:
    static constexpr qint64 kMaxFileSize = 8 * 1024 * 1024;
    static constexpr int kMaxDepth = 64;
    static constexpr int kMaxElements = 200000;

    // Parses bytes; on failure returns nothing and fills error (when given).
    static std::optional<TxlmDocument> Parse(const QByteArray& bytes,
                                             TxlmParseError* error = nullptr);
    // Reads and parses a file (refusing one larger than kMaxFileSize before reading it).
    static std::optional<TxlmDocument> ParseFile(const QString& path,
                                                 TxlmParseError* error = nullptr);

    const TxlmElement& Root() const { return m_root; }

private:
    TxlmElement m_root;
};

} // namespace folivo::lang
